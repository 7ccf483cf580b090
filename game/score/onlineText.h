#pragma once
// Texts that travel to and from the ranking server: escaped names, jump fields, the ranking list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/services/settings_store.h"
#include "game/common/ranking_paths.h"

namespace game::online {

// Paths of the ranking server's scripts, after the base address.
inline constexpr const char* kWritePath = ranking::kWritePath;
inline constexpr const char* kReadPath = ranking::kReadPath;

// The server's base address: the settings string "serverUrl" when set, else the build's FROG_SERVER_URL.
// No trailing "/".
std::string serverBase(const engine::SettingsStore& settings);

// UTF-8 bytes; space -> "+"; controls, bytes above 0x7E and the reserved set -> "%" + two lower-case hex digits.
std::string escapeName(std::string_view utf8);
// "+" -> space, "%hh" -> that byte; the result is made valid UTF-8 (bad bytes become U+FFFD).
std::string unescapeName(std::string_view escaped);
// Bad bytes of a UTF-8 text become U+FFFD.
std::string validUtf8(std::string_view text);

// A name as one line of a board column: control characters and line breaks become spaces.
std::string oneLine(std::string_view utf8);

// Length in UTF-16 units (a character beyond U+FFFF counts two).
size_t utf16Length(std::string_view utf8);
// The longest whole-character prefix of at most `units` UTF-16 units.
std::string cutUtf16(std::string_view utf8, size_t units);

// Landings as at least three digits: 9 -> "009", 53 -> "053", 100 -> "100"; negative reads 0.
std::string jumpField(long long landings);

// One readable line of the ranking list.
struct RankEntry {
    long long score = 0;
    std::string namePart;     // everything after the first "=", unescaped
    std::string name;         // the name shown, unescaped
    std::optional<int> jump;  // none: shown as "?"
    std::string line;         // as the server sent it, escaped: what names the row to the server
};

// Lines end at "\n" (text after the last one is ignored); a line splits at its first "=" and its
// name part at its last ","; each name is unescaped on its own. Lines whose score is not an integer
// are skipped. At most `maxRows` entries.
std::vector<RankEntry> parseRankList(std::string_view body, size_t maxRows);

// A stored level board entry "Lv<level>=<name>=<time>": level before the first "=", time after the last.
struct DeviceEntry {
    std::string level;
    std::string name;
    std::string time;
};
DeviceEntry splitDeviceEntry(std::string_view entry);

// Seconds as "MM:SS:mmm", minutes not wrapped at the hour, milliseconds rounded half away from zero.
std::string formatTotalTime(double seconds);

}  // namespace game::online
