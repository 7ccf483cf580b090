#pragma once
// Checks every field the game sends before anything reaches the store.
// Does not touch the store or the network.

#include "rankList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frogrank {

// Longest name the upload sends and the longest the level board sends, in UTF-16 units.
inline constexpr size_t scoreNameUnits = 10;
inline constexpr size_t levelNameUnits = 12;

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Percent-decoding; '+' becomes a space when plusIsSpace. Nullopt on a broken "%" escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// Decodes an application/x-www-form-urlencoded body. Nullopt on a broken escape.
std::optional<FormFields> parseForm(std::string_view body);

// The game's name escape: UTF-8 bytes, a space as "+", reserved and
// non-printable bytes as "%" and two lower-case hex digits.
std::string escapeName(std::string_view plain);

// Why a request is refused; status is always a 4xx.
struct Rejection {
    int status = 400;
    std::string reason;
};

struct NameCheck {
    bool ok = false;
    std::string plain;  // the name as the board shows it
    std::string reason;
};

// Accepts a name only in exactly the escaped form the game produces.
NameCheck checkEscapedName(std::string_view escaped, size_t maxUnits);

// Highest score the game can tally (round plus bonus game) for an upload
// with this many landings; nullopt when the game never uploads that count.
std::optional<int64_t> scoreCeiling(int64_t jumps);

// Distance bonus rate of the round tally for n = landings + 1.
int64_t distanceRate(int64_t n);

// Bonus items the frog can have collected in a round of this many landings.
int64_t reachableItems(int64_t jumps);

struct ScoreWrite {
    int32_t score = 0;
    std::string name;      // escaped form, stored and returned as is
    std::string jumpText;  // as sent, for example "053"
    int32_t jumps = 0;
    std::string replay{};      // the upload's recording field, base64url; empty when none came
    bool verified = false;     // set once the recording was played to this score
    std::string seed{};        // the recording's generator state: one entry per recorded round
    std::string replayNote{};  // why a recording that came was not played ("unknown build"); empty otherwise
    std::string ticket{};      // the round ticket its recording was played with, once checked
    bool held = false;         // kept off the boards until an operator approves it
    TapTiming taps{};          // from its replay
    std::string recording{};   // kept for watching: the recording of a verified round
};

struct WriteCheck {
    std::optional<ScoreWrite> write;
    Rejection rejection;
};

// Checks a score write body: "dataCHK" and "dataWrite", each exactly once, and at most one "dataReplay"
// (the round's recording, checked by playing it, not here).
WriteCheck checkScoreWrite(std::string_view body);

// Checks one "SCORE=NAME,JUMP" line, the layout of "dataWrite".
WriteCheck checkEntryLine(std::string_view line);

enum class ListKind { week, allTime };

struct ReadCheck {
    std::optional<ListKind> kind;
    Rejection rejection;
};

// Checks a score read body: "dataRead" = "read" or "readBest", exactly once.
ReadCheck checkScoreRead(std::string_view body);

// Checks a ticket request: "dataTicket" = "round", exactly once.
std::optional<Rejection> checkTicketRequest(std::string_view body);

// The rows of a board that can be watched, from the top.
inline constexpr int watchableRows = 10;

struct WatchRequest {
    ListKind list = ListKind::allTime;
    int row = 1;        // counted from 1
    std::string shown;  // the row's line as the board got it: SCORE=NAME,JUMP
};

struct WatchCheck {
    std::optional<WatchRequest> request;
    Rejection rejection;
};

// Checks a watch request: "dataRead" (the list), "dataRow" (1 to watchableRows) and "dataShown", each once.
WatchCheck checkWatchRequest(std::string_view body);

struct LevelEntry {
    std::string script;    // "web6", "web7", "web8" or "web"
    std::string name;      // escaped form
    std::string timeText;  // total seconds as sent
    double seconds = 0;
};

struct LevelCheck {
    std::optional<LevelEntry> entry;
    Rejection rejection;
};

// Checks a level name entry: the raw query "ESCAPEDNAME=SECONDS" of a level script.
LevelCheck checkLevelEntry(std::string_view script, std::string_view rawQuery);

// Canonical decimal integer text as the game writes it (no "+", no leading zeros).
std::optional<int64_t> parseGameInt(std::string_view text);

}  // namespace frogrank
