#pragma once
// Scores kept as decimal text in the settings store, read safely.
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/core/services/settings_store.h"

namespace game {

// The stored text as a 32-bit score; text that is not an integer reads 0 and is logged.
int32_t readStoredScore(const engine::SettingsStore& settings, engine::Log& log, const std::string& key);

}  // namespace game
