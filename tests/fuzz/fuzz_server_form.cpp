// Everything the ranking server reads from a client: form bodies, names, entry lines, level queries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "validate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)frogrank::parseForm(text);
    auto write = frogrank::checkScoreWrite(text);
    if (write.write) {
        // Whatever is accepted must be storable: a name the checker takes back unchanged.
        auto name = frogrank::checkEscapedName(write.write->name, frogrank::scoreNameUnits);
        if (!name.ok) __builtin_trap();
    } else if (write.rejection.status < 400 || write.rejection.status > 499) {
        __builtin_trap();
    }
    (void)frogrank::checkScoreRead(text);
    (void)frogrank::checkEntryLine(text);
    (void)frogrank::checkLevelEntry("web6", text);
    (void)frogrank::checkEscapedName(text, frogrank::levelNameUnits);
    return 0;
}
