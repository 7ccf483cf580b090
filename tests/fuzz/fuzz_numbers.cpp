// Number texts from the settings store and the clock label.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/format/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto v = engine::parseInteger(text)) (void)engine::formatScore(engine::clampToInt32(*v));
    if (auto d = engine::parseDecimal(text)) (void)engine::formatN2(*d);
    return 0;
}
