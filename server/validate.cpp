/*
 * Turns raw form bodies and query text into typed results, or into a Rejection with a status and a
 * short reason. A form body runs through parseForm, which splits and decodes it, then takeFields,
 * which demands an exact set of field names, and then the checks of the single values. Score lines
 * and level entries both send the name through checkEscapedName, and a score is held last against
 * scoreCeiling. Nothing is remembered between calls. The views that takeFields hands out point
 * into the decoded fields, so those must stay alive and unchanged while the views are read.
 */
#include "validate.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "game/common/ranking_paths.h"
#include "game/common/tally_rate.h"

namespace frogrank {
namespace {

// The result -1 lies outside the digit values 0 to 15, so percentDecode needs only a sign test.
// Upper-case digits decode here too; a name that uses them fails later, when checkEscapedName
// writes it back in lower case.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// escapeName turns these bytes into "%" escapes and checkEscapedName compares against its output,
// so a change to this set changes which names are accepted. "+" and "%" have to be in it because
// they carry a meaning of their own in escaped text.
bool isReserved(unsigned char c) {
    static constexpr std::string_view reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    return reserved.find(static_cast<char>(c)) != std::string_view::npos;
}

Rejection reject(std::string reason, int status = 400) { return Rejection{status, std::move(reason)}; }

// Decodes one code point; returns its byte length or 0 when the bytes are not valid UTF-8.
size_t decodeUtf8(std::string_view s, size_t at, char32_t& cp) {
    // Goes through unsigned char because a plain char may be signed, and a negative value would
    // spoil the shifts and comparisons below.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(at);
    // The top bits of the first byte give the length. A continuation byte such as 0x80 matches
    // none of the patterns and gives 0, so decoding cannot start in the middle of a character.
    size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || at + len > s.size()) return 0;
    cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (size_t i = 1; i < len; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    // Smallest code point each length may carry, indexed by length. It refuses overlong forms: C0
    // AF has length 2 and decodes to 0x2F, which is below 0x80. Without it one character would
    // have several byte spellings. The test below also drops surrogates and values above 0x10FFFF,
    // which the bit patterns alone let through.
    static constexpr std::array<char32_t, 5> least{0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Covers both control ranges with DEL, and the Unicode line and paragraph separators, which would
// break a one-line entry just as a newline does.
bool isControlOrBreak(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029; }

std::optional<int32_t> parseInt32(std::string_view text) {
    // Parsed in 64 bits first, so the range test sees the true value before it is narrowed.
    auto value = parseGameInt(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

// The upload writes the landing count in decimal, padded to three digits.
std::optional<int64_t> parseJumpField(std::string_view text) {
    // Nine digits stay below 2^31, so neither from_chars nor the later cast to int32_t can
    // overflow, and the conversion's result needs no check.
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    // Writing the number back and comparing leaves one spelling per count: "053" and "1234" pass,
    // while "53" and "0053" both differ from their padded form and are refused.
    std::string padded = std::to_string(value);
    if (padded.size() < 3) padded.insert(0, 3 - padded.size(), '0');
    if (padded != text) return std::nullopt;
    return value;
}

// Every field named exactly once, nothing else.
std::optional<Rejection> takeFields(const FormFields& fields, std::initializer_list<std::string_view> names,
                                    std::vector<std::string_view>& values) {
    // Slots follow the order of `names`, not the order in the body, so callers can index `values`
    // by position. They are views into `fields`, not copies.
    values.assign(names.size(), {});
    std::vector<bool> seen(names.size(), false);
    for (const auto& [key, value] : fields) {
        size_t i = 0;
        for (auto name : names) {
            if (key == name) break;
            ++i;
        }
        if (i == names.size()) return reject("unknown field");
        // Refusing a repeat means there is no choice to make about which of two values counts.
        if (seen[i]) return reject("repeated field");
        seen[i] = true;
        values[i] = value;
    }
    for (bool s : seen)
        if (!s) return reject("missing field");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text. "%4" has size 2 and i + 2 is 2, so it is
            // broken; "%41" has size 3, and its digits 4 and 1 give 4 * 16 + 1 = 65, "A".
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            // Skips the two digits; the loop's own step moves past the "%".
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<FormFields> parseForm(std::string_view body) {
    FormFields fields;
    // Without this an empty body would come out as one field with an empty name, which takeFields
    // calls unknown rather than missing.
    if (body.empty()) return fields;
    size_t start = 0;
    // The bound includes the end of the body, so "a=1&" yields a second, empty pair that
    // takeFields refuses. After the last pair `start` is size + 1 and the loop ends.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(start, end - start);
        // Only the first "=" divides name from value, so the "=" inside a SCORE=NAME,JUMP value
        // survives. Splitting comes before decoding, so an escaped "&" or "=" stays data.
        size_t eq = pair.find('=');
        auto key = percentDecode(pair.substr(0, eq), true);
        auto value = percentDecode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), true);
        if (!key || !value) return std::nullopt;
        fields.emplace_back(std::move(*key), std::move(*value));
        start = end + 1;
    }
    return fields;
}

std::string escapeName(std::string_view plain) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (char ch : plain) {
        // Unsigned so that bytes from 0x80 up compare as large values and the shift gives an index
        // from 0 to 15. The two bytes C3 A9 come out as "%c3%a9".
        auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out.push_back('+');
        } else if (c < 0x20 || c > 0x7E || isReserved(c)) {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

NameCheck checkEscapedName(std::string_view escaped, size_t maxUnits) {
    NameCheck check;
    if (escaped.empty()) {
        check.reason = "empty name";
        return check;
    }
    // Longest possible escaped form: every UTF-16 unit a three-byte character.
    if (escaped.size() > maxUnits * 9) {
        // Ten units allow 90 characters. A code point from 0x10000 up takes 12 characters but
        // counts as two units, so it stays within nine a unit. This is a cheap bound before
        // decoding; the exact count follows below.
        check.reason = "name too long";
        return check;
    }
    // The comparison below would refuse these raw characters too, since escapeName never emits
    // them; the loop gives them a reason of their own. Entry lines are split at "=" and ",", so
    // neither may appear raw in a name.
    for (char c : escaped) {
        if (c == '=' || c == ',' || c == '\n' || c == '\r') {
            check.reason = "raw separator in name";
            return check;
        }
    }
    // The round trip admits one spelling per name. "%41" decodes to "A", which is written back as
    // "A" and so differs from what came. The same holds for upper-case hex digits.
    auto plain = percentDecode(escaped, true);
    if (!plain || escapeName(*plain) != escaped) {
        check.reason = "name not in the game's escaped form";
        return check;
    }
    size_t units = 0;
    for (size_t at = 0; at < plain->size();) {
        char32_t cp = 0;
        size_t len = decodeUtf8(*plain, at, cp);
        if (len == 0) {
            check.reason = "name not UTF-8";
            return check;
        }
        if (isControlOrBreak(cp)) {
            check.reason = "control character in name";
            return check;
        }
        // Code points from 0x10000 up are a surrogate pair in UTF-16, so a name of ten units holds
        // at most five of them.
        units += cp >= 0x10000 ? 2 : 1;
        at += len;
    }
    if (units > maxUnits) {
        check.reason = "name too long";
        return check;
    }
    check.ok = true;
    check.plain = std::move(*plain);
    return check;
}

std::optional<int64_t> parseGameInt(std::string_view text) {
    // Nineteen characters, sign included, are as many as the largest int64_t has digits. A
    // 19-digit number can still be too large; from_chars reports that below.
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::string_view digits = text[0] == '-' ? text.substr(1) : text;
    // Refuses a lone "-", leading zeros as in "007", and "-0", while "0" itself passes.
    // checkScoreWrite relies on this single spelling when it compares numbers as text.
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0') || (text[0] == '-' && digits == "0"))
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int64_t distanceRate(int64_t n) { return tally::rateFor(n); }

int64_t reachableItems(int64_t jumps) {
    // Items sit on leaves 20, 35, ... 110, then 126, 136, ... The frog has landed
    // on leaves 1 to `jumps` and may reach the next one in a late landing.
    int64_t lastLeaf = jumps + 1;
    // For 50 landings the last leaf is 51, which covers 20, 35 and 50: three items.
    int64_t items = 0;
    for (int64_t leaf : {20, 35, 50, 65, 80, 95, 110})
        if (leaf <= lastLeaf) ++items;
    // The guard matters because integer division rounds toward zero: leaf 120 would give -6 / 10 +
    // 1 = 1, an item not yet reached. With 125 landings the last leaf is 126, so the seven listed
    // items become eight; leaf 136 adds a ninth.
    if (lastLeaf >= 126) items += (lastLeaf - 126) / 10 + 1;
    return items;
}

std::optional<int64_t> scoreCeiling(int64_t jumps) {
    // The round tally offers the upload only from 50 landings on.
    if (jumps < 50 || jumps > 100000) return std::nullopt;
    // The tally counts one more than the landings. For 50 landings n is 51, so the round is 51000
    // + 2601 times the rate + 300000, with no bonus. At 51 landings n is 52 and the bonus adds 70
    // * 52 * 100 = 364000.
    int64_t n = jumps + 1;
    int64_t round = n * 1000 + distanceRate(n) * n * n + reachableItems(jumps) * 100000;
    // The bonus game follows rounds of at least 51 landings: 70 flies, each n x 100.
    int64_t bonus = jumps >= 51 ? 70 * n * 100 : 0;
    int64_t ceiling = round + bonus;
    // Beyond this the game's 32-bit tally wraps and its score says nothing.
    if (ceiling > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return ceiling;
}

// Splits the line, then checks score, name, jump count and ceiling in that order; the first
// failure gives the reason. A rejection built by default already holds status 400, so callers must
// tell success by `write` being set.
WriteCheck checkEntryLine(std::string_view line) {
    WriteCheck check;
    // First "=" and last ",": any extra separator lands inside the name, where checkEscapedName
    // refuses it, as with "1200=a,b,053". A comma before the "=" has to be turned away here, or
    // the length of the name below would wrap around.
    size_t eq = line.find('=');
    size_t comma = line.rfind(',');
    if (eq == std::string_view::npos || comma == std::string_view::npos || comma < eq) {
        check.rejection = reject("entry is not SCORE=NAME,JUMP");
        return check;
    }
    auto score = parseInt32(line.substr(0, eq));
    if (!score) {
        check.rejection = reject("bad score");
        return check;
    }
    std::string_view name = line.substr(eq + 1, comma - eq - 1);
    std::string_view jumpText = line.substr(comma + 1);
    auto nameCheck = checkEscapedName(name, scoreNameUnits);
    if (!nameCheck.ok) {
        check.rejection = reject(nameCheck.reason);
        return check;
    }
    auto jumps = parseJumpField(jumpText);
    if (!jumps) {
        check.rejection = reject("bad jump count");
        return check;
    }
    // Status 422 marks an entry that is well formed but cannot have been played. A count for which
    // scoreCeiling gives nothing is refused the same way.
    auto ceiling = scoreCeiling(*jumps);
    if (!ceiling || *score > *ceiling) {
        check.rejection = reject("score impossible for the jump count", 422);
        return check;
    }
    // Name and jump text are kept as sent, so the line can be put together again unchanged. The
    // cast is lossless because scoreCeiling has already limited the count to 100000.
    check.write = ScoreWrite{*score, std::string(name), std::string(jumpText), static_cast<int32_t>(*jumps)};
    return check;
}

WriteCheck checkScoreWrite(std::string_view body) {
    WriteCheck check;
    auto fields = parseForm(body);
    if (!fields) {
        check.rejection = reject("broken form encoding");
        return check;
    }
    // The recording travels in a field of its own, at most once; the score fields are checked as before.
    std::optional<std::string> replay;
    // The optional recording is lifted out first, because takeFields would refuse it as an unknown
    // field.
    for (auto it = fields->begin(); it != fields->end();) {
        if (it->first != "dataReplay") {
            ++it;
            continue;
        }
        // A second recording counts as repeated even when it is empty; only a single empty one
        // gets the other reason.
        if (replay || it->second.empty()) {
            check.rejection = reject(replay ? "repeated field" : "empty recording");
            return check;
        }
        replay = std::move(it->second);
        // erase returns the following element, so the iterator is not advanced as well.
        it = fields->erase(it);
    }
    // The views are taken only after the last erase, which shifts later fields and would leave
    // earlier views pointing at the wrong text.
    std::vector<std::string_view> values;
    if (auto bad = takeFields(*fields, {"dataCHK", "dataWrite"}, values)) {
        check.rejection = *bad;
        return check;
    }
    if (!parseInt32(values[0])) {
        check.rejection = reject("bad score");
        return check;
    }
    check = checkEntryLine(values[1]);
    // parseInt32 has already limited the check value to canonical text, so comparing strings is
    // the same as comparing numbers.
    if (check.write && std::to_string(check.write->score) != values[0]) {
        // Clears the entry so that a rejection never comes together with a usable write.
        check.write.reset();
        check.rejection = reject("check value differs from score");
    }
    if (check.write && replay) check.write->replay = std::move(*replay);
    return check;
}

ReadCheck checkScoreRead(std::string_view body) {
    ReadCheck check;
    auto fields = parseForm(body);
    if (!fields) {
        check.rejection = reject("broken form encoding");
        return check;
    }
    std::vector<std::string_view> values;
    if (auto bad = takeFields(*fields, {"dataRead"}, values)) {
        check.rejection = *bad;
        return check;
    }
    // `kind` stays empty for an unknown name, which is how the caller tells a refusal.
    if (values[0] == "read") check.kind = ListKind::week;
    else if (values[0] == "readBest") check.kind = ListKind::allTime;
    else check.rejection = reject("unknown list");
    return check;
}

// Here an empty result means the request is accepted, the reverse of the checks that return a
// filled value on success.
std::optional<Rejection> checkTicketRequest(std::string_view body) {
    auto fields = parseForm(body);
    if (!fields) return reject("broken form encoding");
    std::vector<std::string_view> values;
    if (auto bad = takeFields(*fields, {"dataTicket"}, values)) return bad;
    if (values[0] != "round") return reject("bad request");
    return std::nullopt;
}

WatchCheck checkWatchRequest(std::string_view body) {
    WatchCheck check;
    auto fields = parseForm(body);
    if (!fields) {
        check.rejection = reject("broken form encoding");
        return check;
    }
    std::vector<std::string_view> values;
    if (auto bad = takeFields(*fields, {"dataRead", "dataRow", "dataShown"}, values)) {
        check.rejection = *bad;
        return check;
    }
    WatchRequest w;
    // Only "read" needs an assignment: "readBest" relies on WatchRequest starting out as allTime,
    // so changing that default would change which list is served.
    if (values[0] == "read") w.list = ListKind::week;
    if (values[0] != "read" && values[0] != "readBest") {
        check.rejection = reject("unknown list");
        return check;
    }
    // The longest line checkEntryLine accepts has 11 + 1 + 90 + 1 + 9 = 112 characters, so the
    // limit of 160 on the decoded text leaves room. The layout of the line is not examined here.
    auto row = parseGameInt(values[1]);
    // A shown line is at most a score, an escaped name of ten units and a jump count.
    if (!row || *row < 1 || *row > watchableRows || values[2].empty() || values[2].size() > 160) {
        check.rejection = reject("bad request");
        return check;
    }
    w.row = static_cast<int>(*row);
    w.shown = std::string(values[2]);
    check.request = std::move(w);
    return check;
}

LevelCheck checkLevelEntry(std::string_view script, std::string_view rawQuery) {
    LevelCheck check;
    if (!ranking::isLevelScript(script)) {
        check.rejection = reject("unknown level script", 404);
        return check;
    }
    // The last "=" divides, since a time cannot contain one; an earlier raw "=" ends up in the
    // name and is refused there. The query must arrive still escaped, because checkEscapedName
    // compares the escaped form.
    size_t eq = rawQuery.rfind('=');
    if (eq == std::string_view::npos) {
        check.rejection = reject("entry is not NAME=TIME");
        return check;
    }
    std::string_view name = rawQuery.substr(0, eq);
    std::string_view time = rawQuery.substr(eq + 1);
    auto nameCheck = checkEscapedName(name, levelNameUnits);
    if (!nameCheck.ok) {
        check.rejection = reject(nameCheck.reason);
        return check;
    }
    // Plain decimal seconds: digits, at most one point, nothing else.
    size_t point = time.find('.');
    std::string_view whole = time.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : time.substr(point + 1);
    // True for an empty text as well, which is why both parts are also tested for emptiness.
    auto allDigits = [](std::string_view s) {
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return true;
    };
    // "12" and "12.5" pass; "12.", ".5" and "1.2.3" do not, the last because its fraction is
    // "2.3". Testing digits first also keeps out forms from_chars would read, such as "1e5" or
    // "inf".
    bool decimal = !whole.empty() && whole.size() <= 7 && allDigits(whole) && fraction.size() <= 9 &&
                   allDigits(fraction) && (point == std::string_view::npos || !fraction.empty());
    double seconds = 0;
    if (decimal) {
        auto [end, ec] = std::from_chars(time.data(), time.data() + time.size(), seconds);
        decimal = ec == std::errc{} && end == time.data() + time.size() && std::isfinite(seconds);
    }
    if (!decimal) {
        check.rejection = reject("bad time");
        return check;
    }
    check.entry = LevelEntry{std::string(script), std::string(name), std::string(time), seconds};
    return check;
}

}  // namespace frogrank
