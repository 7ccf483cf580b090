/*
 * Checks the score service over an in-memory store: what a write replies, what the week and
 * all-time lists then show, and how bans, rate limits and bad input are refused. Fixture ties a
 * SqliteStore and a Service to a clock that stands still until a test moves `now`, so week changes
 * and refills happen at exact microseconds. Writes go through the service and are read back
 * through its lists or counted in the store; what a test puts into the store directly shows only
 * after a reload. Readiness is tested alone, with the time passed in.
 */
#include "service.h"
#include "store/sqliteStore.h"

#include <gtest/gtest.h>

#include <random>

using namespace frogrank;

namespace {

constexpr int64_t second = microsPerSecond;
constexpr int64_t monday = 1'797'811'200 * second;  // 2026-12-21 00:00:00 UTC

// Builds the write's form body with "=" and "," already percent-encoded: 61000 and "p1" give
// dataCHK=61000&dataWrite=61000%3Dp1%2C060. The name goes in as it is, so a caller must encode
// special characters itself.
std::string upload(int score, const std::string& name, const std::string& jump = "060") {
    std::string s = std::to_string(score);
    return "dataCHK=" + s + "&dataWrite=" + s + "%3D" + name + "%2C" + jump;
}

// A service over an in-memory store with a clock the test moves.
struct Fixture {
    // The default options set no limit on writes, which the tests with many writes from one
    // address "a" rely on.
    explicit Fixture(ServiceOptions options = {0, 1}) {
        std::string error;
        store = SqliteStore::open(":memory:", error);
        EXPECT_TRUE(store && store->migrate()) << error;
        // The clock captures `this`, so a Fixture must stay where it was built; a copy or move
        // would leave the service reading the old object's `now`.
        service = std::make_unique<Service>(
            *store, [this] { return now; }, options);
        EXPECT_TRUE(service->reload());
    }
    std::string read(const char* which) { return service->readScores(std::string("dataRead=") + which).body; }

    // Thursday midnight, so that a test can step some seconds or minutes on without leaving the
    // week.
    int64_t now = monday + 3 * 86400 * second;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<Service> service;
};

}  // namespace

TEST(Service, storedWriteRepliesGoodAndShowsInBothLists) {
    Fixture f;
    // %2B is decoded to a plus sign, and the lists show it as a plus, not as a space.
    auto reply = f.service->writeScore(upload(58973, "Ann%2BLee", "053"), "10.0.0.1");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "good");
    EXPECT_EQ(f.read("read"), "58973=Ann+Lee,053\n");
    EXPECT_EQ(f.read("readBest"), "58973=Ann+Lee,053\n");
    EXPECT_EQ(f.store->entryCount(), 1);
}

TEST(Service, weekListStartsOverAtMondayMidnightUtcAndPastWeeksStayStored) {
    Fixture f;
    f.now = monday + 7 * 86400 * second - 1;  // Sunday, one microsecond before midnight
    ASSERT_EQ(f.service->writeScore(upload(90000, "Ann"), "a").body, "good");
    EXPECT_EQ(f.read("read"), "90000=Ann,060\n");

    f.now = monday + 7 * 86400 * second;
    // Read before any write of the new week: the clock alone must empty the list.
    EXPECT_EQ(f.read("read"), "");
    ASSERT_EQ(f.service->writeScore(upload(70000, "Bob"), "a").body, "good");
    EXPECT_EQ(f.read("read"), "70000=Bob,060\n");
    EXPECT_EQ(f.read("readBest"), "90000=Ann,060\n70000=Bob,060\n");
}

TEST(Service, refusedWriteStoresNothing) {
    Fixture f;
    auto reply = f.service->writeScore(upload(999999, "Ann", "050"), "a");
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(f.store->entryCount(), 0);
    EXPECT_EQ(f.read("readBest"), "");
}

TEST(Service, bannedNameIsHiddenAndItsWritesRefused) {
    Fixture f;
    ASSERT_EQ(f.service->writeScore(upload(90000, "Cheat"), "a").body, "good");
    ASSERT_EQ(f.service->writeScore(upload(80000, "Ann"), "a").body, "good");
    // The ban goes straight into the store, so the service learns of it only through the reload
    // applied next.
    ASSERT_TRUE(f.store->ban(Ban{Ban::Kind::name, "Cheat", f.now}, AuditNote{"op", f.now, "ban name Cheat"}));
    f.service->apply(StoreChange{StoreChange::Kind::reload, {}});
    EXPECT_EQ(f.read("readBest"), "80000=Ann,060\n");
    EXPECT_EQ(f.service->writeScore(upload(95000, "Cheat"), "a").status, 403);
    // The ban hides Cheat's stored entry but does not delete it: that row and Ann's remain, and
    // the refused write added none.
    EXPECT_EQ(f.store->entryCount(), 2);
}

TEST(Service, writesPerAddressAreLimitedAndTheAllowanceRefills) {
    Fixture f(ServiceOptions{6, 2});  // one write per ten seconds, two at once
    EXPECT_EQ(f.service->writeScore(upload(61000, "p1"), "10.0.0.1").status, 200);
    EXPECT_EQ(f.service->writeScore(upload(61000, "p2"), "10.0.0.1").status, 200);
    EXPECT_EQ(f.service->writeScore(upload(61000, "p3"), "10.0.0.1").status, 429);
    EXPECT_EQ(f.service->writeScore(upload(61000, "p4"), "10.0.0.2").status, 200) << "another player is not held up";
    // Six a minute is one per ten seconds, so this step gives back exactly one write: p5 passes
    // and p6 is refused.
    f.now += 10 * second;
    EXPECT_EQ(f.service->writeScore(upload(61000, "p5"), "10.0.0.1").status, 200);
    EXPECT_EQ(f.service->writeScore(upload(61000, "p6"), "10.0.0.1").status, 429);
}

TEST(Service, writesFromOnePrefixShareItsAllowanceWhateverAddressesTheyComeFrom) {
    // The unary plus turns each lambda into a plain function pointer; the two lambdas have
    // different types and could not share one list otherwise.
    for (auto addr : {+[](int k) { return "2001:db8:7:" + std::to_string(k) + "::1"; },
                      +[](int k) { return "203.0.113." + std::to_string(k + 1); }}) {
        // Six writes per address, five per /48 or /24 at once.
        Fixture f(ServiceOptions{.writesPerMinute = 12, .writeBurst = 6, .perPrefix = {60, 5}});
        // Twenty addresses send one write each, so the limit of six per address is never reached
        // and only the prefix's five can stop them. The clock stands still, so nothing refills in
        // between.
        int good = 0;
        for (int k = 0; k < 20; ++k)
            good += f.service->writeScore(upload(61000, "p" + std::to_string(k)), addr(k)).status == 200;
        EXPECT_EQ(good, 5) << addr(0);
        EXPECT_EQ(f.service->writeScore(upload(61000, "q"), "2001:db8:8::1").status, 200) << "another /48";
    }
}

// The lists kept up to date write by write must equal the lists the database
// query rebuilds, across many pages of rows.
TEST(Service, listsKeptWriteByWriteMatchAFullRebuild) {
    Fixture f;
    // A fixed seed keeps the scores and names the same on each run.
    std::mt19937 rng(11);
    std::vector<ScoreWrite> seeded;
    for (int i = 0; i < 2500; ++i)
        seeded.push_back({static_cast<int32_t>(61000 + rng() % 300), "s" + std::to_string(rng() % 400), "060", 60});
    // Eight days before Thursday falls in the previous week, so the seeded rows belong to the
    // all-time list only. They bypass the service, hence the reload.
    ASSERT_TRUE(f.store->addMany(seeded, f.now - 8 * 86400 * second));
    ASSERT_TRUE(f.service->reload());
    for (int i = 0; i < 600; ++i) {
        f.now += second;
        // About one write in five uses "noname", and the other names come from 500, so names
        // repeat often.
        std::string name = rng() % 5 ? "w" + std::to_string(rng() % 500) : "noname";
        ASSERT_EQ(f.service->writeScore(upload(61000 + rng() % 300, name), "a").body, "good");
    }
    // Taken before the reload, while the lists are still the ones kept write by write.
    std::string week = f.read("read"), allTime = f.read("readBest");
    ASSERT_TRUE(f.service->reload());
    EXPECT_EQ(f.read("read"), week);
    EXPECT_EQ(f.read("readBest"), allTime);
    // 2500 seeded and 600 written entries give 300 lines, so the comparison above was not between
    // two empty lists.
    EXPECT_EQ(std::count(allTime.begin(), allTime.end(), '\n'), 300);
}

TEST(Service, levelEntryIsStoredOnlyWhenValid) {
    Fixture f;
    EXPECT_EQ(f.service->levelEntry("web7", "Ann_Lee=75.5", "a").status, 200);
    // "soon" is not a number, so the entry is refused and the count below stays at one.
    EXPECT_EQ(f.service->levelEntry("web7", "Ann_Lee=soon", "a").status, 400);
    EXPECT_EQ(f.store->levelEntryCount(), 1);
}

TEST(Readiness, followsTheLastCheckAndTheLastWrite) {
    // Each step: what happened at which second, then whether the instance is ready and why not.
    enum class Event { check, failedCheck, write, failedWrite, none };
    struct Step {
        int64_t at;
        Event event;
        bool ready;
        const char* reason;
    };
    // One object goes through all the steps, so each row depends on those before it. A failed
    // write at 7 outlasts the good check at 16, nine seconds later, but not the one at 17. That
    // last check still holds at 22, five seconds on, and is overdue at 23.
    Readiness readiness;
    for (auto step : std::initializer_list<Step>{{0, Event::none, false, "not checked yet"},
                                                 {1, Event::check, true, ""},
                                                 {2, Event::failedWrite, false, "last write not stored"},
                                                 {3, Event::check, false, "last write not stored"},
                                                 {4, Event::write, true, ""},
                                                 {5, Event::failedCheck, false, "database does not answer"},
                                                 {6, Event::write, true, ""},
                                                 {7, Event::failedWrite, false, "last write not stored"},
                                                 {16, Event::check, false, "last write not stored"},
                                                 {17, Event::check, true, ""},
                                                 {22, Event::none, true, ""},
                                                 {23, Event::none, false, "database check overdue"}}) {
        SCOPED_TRACE(step.at);
        int64_t now = step.at * second;
        if (step.event == Event::check || step.event == Event::failedCheck)
            readiness.noteCheck(step.event == Event::check, now);
        if (step.event == Event::write || step.event == Event::failedWrite)
            readiness.noteWrite(step.event == Event::write, now);
        // Asked on each step, also where nothing happened, since time passing can be enough to end
        // readiness.
        auto state = readiness.state(now);
        EXPECT_EQ(state.ready, step.ready);
        EXPECT_STREQ(state.reason, step.reason);
    }
}
