/*
 * Turns a settings text into a score, clamping numbers beyond 32 bits.
 */
#include "game/common/stored_score.h"

#include "engine/core/format/number_format.h"

namespace game {

int32_t readStoredScore(const engine::SettingsStore& settings, engine::Log& log, const std::string& key) {
    std::string text = settings.getString(key);
    auto value = engine::parseInteger(text);
    if (!value) {
        // Empty text reads 0 without a log line, so only text that fails to parse is reported.
        if (!text.empty()) log.info("stored \"" + key + "\" is not a number: \"" + text + "\", reading 0");
        return 0;
    }
    return engine::clampToInt32(*value);
}

}  // namespace game
