/*
 * Converts text between the forms used by the ranking server, the device's stored entries and the
 * boards. The functions that check, measure, cut or flatten UTF-8 step through it with decodeAt(),
 * which reports bad bytes as length 0; they then advance by one byte, so their loops always end.
 * parseRankList() passes names through unescapeName() and so through validUtf8(), while the raw
 * line is kept as received. No state is held between calls.
 */
#include "game/score/onlineText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/format/number_format.h"

#ifndef FROG_SERVER_URL
#define FROG_SERVER_URL "http://127.0.0.1:8080"
#endif

namespace game::online {

namespace {

// Length of the valid UTF-8 sequence at s[at] and its code point; 0 when the bytes there are bad.
size_t decodeAt(std::string_view s, size_t at, char32_t& cp) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[at + k]); };
    unsigned char c = b(0);
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // Turns down a sequence cut off by the end of the text before any continuation byte is read.
    if (n == 0 || at + n > s.size()) return 0;
    if (n == 1) {
        cp = c;
        return 1;
    }
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // The bytes C3 A9 give 3 << 6 | 0x29 = 0xE9.
    cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past the Unicode range. C0 80 decodes to 0,
    // below the two-byte minimum of 0x80.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string serverBase(const engine::SettingsStore& settings) {
    std::string base = settings.getString("serverUrl");
    if (base.empty()) base = FROG_SERVER_URL;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string escapeName(std::string_view utf8) {
    static constexpr const char* kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    std::string out;
    out.reserve(utf8.size() * 3);
    // Unsigned, so bytes from 0x80 up compare as large values, not negative ones. The control test
    // must come before strchr, which would match a zero byte against the list's terminator.
    for (unsigned char c : utf8) {
        if (c == ' ') {
            out += '+';
        } else if (c < 0x20 || c > 0x7E || std::strchr(kReserved, c)) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unescapeName(std::string_view escaped) {
    std::string bytes;
    bytes.reserve(escaped.size());
    // A % without two hex digits after it is kept as it stands, so "50%" stays "50%".
    for (size_t k = 0; k < escaped.size(); ++k) {
        char c = escaped[k];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && k + 2 < escaped.size() && hexValue(escaped[k + 1]) >= 0 &&
                   hexValue(escaped[k + 2]) >= 0) {
            bytes += static_cast<char>(hexValue(escaped[k + 1]) * 16 + hexValue(escaped[k + 2]));
            k += 2;
        } else {
            bytes += c;
        }
    }
    // Checked only after all bytes are joined, because one character may span several escapes, as
    // in %c3%a9.
    return validUtf8(bytes);
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        size_t n = decodeAt(text, at, cp);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
        } else {
            out.append(text.substr(at, n));
            at += n;
        }
    }
    return out;
}

size_t utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (size_t at = 0; at < utf8.size();) {
        char32_t cp = 0;
        size_t n = decodeAt(utf8, at, cp);
        // n is tested as well because a failed decode can leave a partial value in cp. A bad byte
        // counts one unit, like the U+FFFD that would replace it.
        units += (n != 0 && cp > 0xFFFF) ? 2 : 1;
        at += n == 0 ? 1 : n;
    }
    return units;
}

std::string cutUtf16(std::string_view utf8, size_t units) {
    size_t used = 0, at = 0;
    while (at < utf8.size()) {
        char32_t cp = 0;
        size_t n = decodeAt(utf8, at, cp);
        size_t width = (n != 0 && cp > 0xFFFF) ? 2 : 1;
        if (used + width > units) break;  // a character that does not fit whole is left out
        used += width;
        at += n == 0 ? 1 : n;
    }
    return std::string(utf8.substr(0, at));
}

std::string jumpField(long long landings) {
    if (landings < 0) landings = 0;
    std::string digits = engine::toDecimal(landings);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}

std::vector<RankEntry> parseRankList(std::string_view body, size_t maxRows) {
    std::vector<RankEntry> rows;
    size_t start = 0;
    while (rows.size() < maxRows) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos) break;  // an unfinished last line is not an entry
        std::string_view line = body.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        size_t eq = line.find('=');
        std::string_view scoreText = line.substr(0, eq);
        std::string_view namePart = eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
        auto score = engine::parseInteger(scoreText);
        // Skipped lines do not count towards maxRows.
        if (!score) continue;

        RankEntry e;
        e.score = *score;
        e.line = std::string(line);
        e.namePart = unescapeName(namePart);
        // Splits the text while still escaped: a comma inside a name arrives as %2c, so it cannot
        // be taken for the separator. "5200=a%2cb,120" gives the name "a,b" and the jump 120.
        size_t comma = namePart.rfind(',');
        // With nothing before the comma, the whole part becomes the name and jump stays unset.
        if (comma != std::string_view::npos && comma > 0) {
            e.name = unescapeName(namePart.substr(0, comma));
            if (auto jump = engine::parseInteger(namePart.substr(comma + 1)))
                e.jump = static_cast<int>(*jump < 0 ? 0 : *jump > 9999 ? 9999 : *jump);
        } else {
            e.name = e.namePart;
        }
        rows.push_back(std::move(e));
    }
    return rows;
}

// An "=" inside the name survives: "Lv3=a=b=00:12:345" gives "Lv3", "a=b" and "00:12:345". With a
// single "=" the time stays empty.
DeviceEntry splitDeviceEntry(std::string_view entry) {
    DeviceEntry e;
    size_t first = entry.find('=');
    if (first == std::string_view::npos) {
        e.level = std::string(entry);
        return e;
    }
    size_t last = entry.rfind('=');
    e.level = std::string(entry.substr(0, first));
    if (last == first) {
        e.name = std::string(entry.substr(first + 1));
        return e;
    }
    e.name = std::string(entry.substr(first + 1, last - first - 1));
    e.time = std::string(entry.substr(last + 1));
    return e;
}

std::string formatTotalTime(double seconds) {
    // The negated test also turns NaN into 0, and the cap below keeps the milliseconds within 64
    // bits.
    if (!(seconds > 0)) seconds = 0;
    if (seconds > 1e12) seconds = 1e12;
    long long ms = std::llround(seconds * 1000.0);
    // 3725.25 s is 3725250 ms, which gives 62 minutes, 5 seconds and 250 ms: "62:05:250".
    long long minutes = ms / 60000, secs = (ms / 1000) % 60, millis = ms % 1000;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%03lld", minutes, secs, millis);
    return buf;
}

std::string oneLine(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        char32_t c = 0;
        size_t n = decodeAt(utf8, at, c);
        // Overwrites whatever the failed decode left in c, so a bad byte is not mistaken for a
        // break and is copied unchanged.
        if (n == 0) n = 1, c = 0xFFFD;
        // C0 and C1 controls, DEL, and the Unicode line and paragraph separators.
        bool breaks = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
        if (breaks) out += ' ';
        else out.append(utf8.substr(at, n));
        at += n;
    }
    return out;
}

}  // namespace game::online
