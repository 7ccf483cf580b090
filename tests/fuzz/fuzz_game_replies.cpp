// The game's readers of server replies: the ranking list and the escaped names in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/score/onlineText.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::online;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto rows = parseRankList(text, 300);
    check(rows.size() <= 300);
    for (const auto& row : rows) {
        // Everything shown on the board is valid UTF-8, whatever the server sent.
        check(validUtf8(row.name) == row.name);
        check(validUtf8(row.namePart) == row.namePart);
        check(!row.jump || (*row.jump >= 0 && *row.jump <= 9999));
    }

    std::string name = unescapeName(text);
    check(validUtf8(name) == name);
    // A name the game escapes comes back as typed.
    std::string typed = validUtf8(text);
    check(unescapeName(escapeName(typed)) == typed);
    std::string cut = cutUtf16(typed, 10);
    check(utf16Length(cut) <= 10 && typed.compare(0, cut.size(), cut) == 0);

    DeviceEntry e = splitDeviceEntry(text);
    check(e.level.size() + e.name.size() + e.time.size() <= text.size());
    return 0;
}
