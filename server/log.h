#pragma once
// One JSON object per line on stderr: server events and store failures.

#include <nlohmann/json.hpp>
#include <string_view>

namespace frogrank {

// Writes {"ts":..., "level":..., "event":..., ...fields} as one line.
void logEvent(std::string_view level, std::string_view event, nlohmann::json fields = nlohmann::json::object());

// UTC time as "2026-12-23T01:02:03.456Z".
std::string isoTime(int64_t micros);

int64_t nowMicros();

}  // namespace frogrank
