/*
 * Checks how a rank list orders, deduplicates and trims what it is offered, and where a week
 * begins. The entry helper puts its id into the first two fields, and most tests offer ascending
 * ids, so a lower id means an earlier submission. Boards are compared as text, which covers order
 * and content at once.
 */
#include "rankList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace frogrank;

namespace {

Entry entry(int64_t id, int32_t score, const char* name) { return Entry{id, id, score, name, "060"}; }

std::vector<std::string> lines(const RankList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.entries()) out.push_back(std::to_string(e.score) + "=" + e.name);
    return out;
}

}  // namespace

TEST(RankList, ranksBestFirstAndEarlierSubmissionFirstOnTies) {
    RankList list;
    for (auto e : {entry(1, 500, "Ann"), entry(2, 900, "Bob"), entry(3, 500, "Cat"), entry(4, 700, "Dan")})
        list.offer(e);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"900=Bob", "700=Dan", "500=Ann", "500=Cat"}));
    EXPECT_EQ(list.body(), "900=Bob,060\n700=Dan,060\n500=Ann,060\n500=Cat,060\n");
}

TEST(RankList, keepsEachNameOnceAtItsBestButEveryNoname) {
    RankList list;
    // Ann's 800 replaces her 500, the later 600 changes nothing, and the second 800 loses the tie
    // to id 2. Both noname rows stay.
    for (auto e : {entry(1, 500, "Ann"), entry(2, 800, "Ann"), entry(3, 600, "Ann"), entry(4, 800, "Ann"),
                   entry(5, 300, "noname"), entry(6, 400, "noname")})
        list.offer(e);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"800=Ann", "400=noname", "300=noname"}));
    EXPECT_EQ(list.entries()[0].id, 2) << "the earlier of two equal bests stays";
}

TEST(RankList, holdsOnlyTheBestUpToItsSize) {
    RankList list(3);
    // With room for three, 400 pushes out 100, 500 pushes out 200 and 600 pushes out 300.
    for (int i = 1; i <= 6; ++i) list.offer(entry(i, i * 100, ("p" + std::to_string(i)).c_str()));
    EXPECT_EQ(lines(list), (std::vector<std::string>{"600=p6", "500=p5", "400=p4"}));
    EXPECT_FALSE(list.offer(entry(7, 400, "p7"))) << "a tie with the last place comes later, so it stays out";
}

// Entries offered one by one as they arrive must give the board a rebuild
// from all of them, taken best first, gives.
TEST(RankList, offeringInArrivalOrderMatchesARebuildInRankOrder) {
    std::mt19937 rng(7);
    const char* names[] = {"Ann", "Bob", "Cat", "Dan", "Eve", "noname", "Fox", "Gus"};
    std::vector<Entry> all;
    // Fifty scores and eight names over 2000 rows force many ties and repeats; the fixed seed
    // makes a failure repeatable.
    for (int64_t id = 1; id <= 2000; ++id)
        all.push_back(entry(id, static_cast<int32_t>(rng() % 50), names[rng() % std::size(names)]));
    RankList arrival(20), rebuilt(20);
    for (const auto& e : all) arrival.offer(e);
    std::sort(all.begin(), all.end(), ranksBefore);
    for (const auto& e : all) rebuilt.offer(e);
    EXPECT_EQ(arrival.body(), rebuilt.body());
    // Seven of the names can appear once each, so a full board of 20 needs at least 13 noname
    // rows.
    EXPECT_EQ(lines(arrival).size(), 20u);
}

TEST(weekStart, weeksBeginMondayMidnightUtc) {
    constexpr int64_t s = microsPerSecond;
    const int64_t monday = 1'797'811'200 * s;  // 2026-12-21 00:00:00 UTC
    struct Case {
        int64_t at;
        int64_t start;
    };
    // The microsecond before Monday belongs to the week before. Time 0 gives a negative start, so
    // the division must round down, not towards zero.
    for (auto [at, start] : std::initializer_list<Case>{{monday, monday},
                                                        {monday - 1, monday - 7 * 86400 * s},
                                                        {monday + 7 * 86400 * s - 1, monday},
                                                        {0, -3 * 86400 * s}}) {  // 1970-01-01 was a Thursday
        SCOPED_TRACE(at);
        EXPECT_EQ(weekStart(at), start);
    }
}
