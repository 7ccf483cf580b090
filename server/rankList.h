#pragma once
// One ranking board's entries, best first, as the game reads them.

#include <cstdint>
#include <string>
#include <vector>

namespace frogrank {

// How quickly a replayed round's jumps followed the moments they could be made (its replay timed them).
struct TapTiming {
    int32_t jumps = 0;  // 0: not timed
    int32_t medianMs = 0;
    int32_t spreadMs = 0;  // the middle half of the waits
    int32_t fastRun = 0;   // the most jumps in a row each faster than people press
};

// A stored score. `at` is the submission time in microseconds since 1970 (UTC).
struct Entry {
    int64_t id = 0;
    int64_t at = 0;
    int32_t score = 0;
    std::string name;       // escaped form
    std::string jumpText;   // as sent
    bool verified = false;  // the server played its recording to this score
    bool held = false;      // kept off the boards until an operator approves it
    TapTiming taps{};
};

inline constexpr size_t boardSize = 300;
inline constexpr int64_t microsPerSecond = 1'000'000;
inline constexpr int64_t weekMicros = 7 * 86400 * microsPerSecond;

// Higher score first; on equal scores the earlier submission (lower id).
bool ranksBefore(const Entry& a, const Entry& b);

// Monday 00:00 UTC of the week holding `at`.
int64_t weekStart(int64_t at);

// Keeps the best `cap` entries, each name once at its best entry. "noname",
// the game's name for a player who typed none, stands for many players, so
// its entries rank one by one.
class RankList {
public:
    explicit RankList(size_t cap = boardSize) : cap_(cap) {}

    // Adds an entry if it belongs on the board; true when the board changed.
    // Offering an entry twice changes nothing the second time.
    bool offer(const Entry& entry);

    bool full() const { return entries_.size() >= cap_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // The reply body: "SCORE=NAME,JUMP\n" per entry.
    std::string body() const;

private:
    size_t cap_;
    std::vector<Entry> entries_;
};

}  // namespace frogrank
