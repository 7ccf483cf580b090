#pragma once
// One JSON object per line on stderr: server events and store failures.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace frogrank {

// Writes {"ts":..., "level":..., "event":..., ...fields} as one line.
void logEvent(std::string_view level, std::string_view event, nlohmann::json fields = nlohmann::json::object());

// UTC time as "2026-12-23T01:02:03.456Z".
std::string isoTime(int64_t micros);

int64_t nowMicros();

// Counts a recurring event and logs it at most once a second with the count and the latest message, so a
// fault that repeats thousands of times a second costs one line. Safe to call from any thread.
class ThrottledEvent {
public:
    ThrottledEvent(const char* level, const char* event) : level_(level), event_(event) {}
    void note(const std::string& message);

private:
    const char* level_;
    const char* event_;
    std::mutex mutex_;
    size_t count_ = 0;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace frogrank
