// Stored settings values: the text form the browser keeps, and scores kept as text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/core/services/setting_codec.h"
#include "engine/fakes/memory_settings.h"
#include "game/common/stored_score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (auto v = engine::decodeSetting(text)) {
        // A value that decodes must encode to text that decodes again, and to the same type.
        auto again = engine::decodeSetting(engine::encodeSetting(*v));
        if (!again || again->type != v->type) __builtin_trap();
    }
    engine::MemorySettings settings;
    // The raw bytes go in under the key readStoredScore is asked for below, so they reach it as a
    // stored string.
    settings.setString("myscore", text);
    engine::Log log;
    (void)game::readStoredScore(settings, log, "myscore");
    return 0;
}
