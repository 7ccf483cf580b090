/*
 * Sends score uploads with recordings through a real service, store and replay pool, and checks
 * which are stored, ranked or refused. Two rounds are played once per run and reused; helpers wrap
 * them into request bodies, unchanged or with one part altered. Each test has its own in-memory
 * database, so a recording counts as used only within that test. The last test follows its rows on
 * into the operator commands.
 */
#include "config.h"
#include "operatorCommands.h"
#include "replay/replayPool.h"
#include "service.h"
#include "store/sqliteStore.h"

#include <gtest/gtest.h>

#include <sstream>

#include "played_round.h"

using namespace frogrank;

namespace {

// The static local plays the round on first use and hands the same upload to later callers, so
// tests must treat it as read-only.
const replaytest::Upload& roundA() {
    static const replaytest::Upload u = replaytest::playAndUpload(7, 51);
    return u;
}
const replaytest::Upload& roundB() {
    static const replaytest::Upload u = replaytest::playAndUpload(11, 52);
    return u;
}

// Only the separators are escaped here (%3D is "=", %2C is ","); name and field must arrive ready
// for a form. An empty field leaves dataReplay out altogether, which makes an upload without a
// recording.
std::string body(const std::string& score, const std::string& name, const std::string& jump, const std::string& field) {
    std::string b = "dataCHK=" + score + "&dataWrite=" + score + "%3D" + name + "%2C" + jump;
    return field.empty() ? b : b + "&dataReplay=" + field;
}
std::string bodyOf(const replaytest::Upload& u, const std::string& name = "Ann") {
    return body(u.nowScore, name, "051", u.form.at("dataReplay"));
}
std::string plusOne(const std::string& score) { return std::to_string(std::stoll(score) + 1); }

// A service over an in-memory store with its own replay pool.
struct Fixture {
    // The members are destroyed in reverse order, so the service goes before the pool and store it
    // points to. Keep them declared in this order.
    explicit Fixture(bool verifiedOnly = false, replay::Limits limits = {}) {
        std::string error;
        store = SqliteStore::open(":memory:", error);
        EXPECT_TRUE(store && store->migrate()) << error;
        ReplayPool::Options po;
        po.threads = 2;
        po.limits = limits;
        pool = std::make_unique<ReplayPool>(po);
        // The clock stands still, so the writes of a test fall into one week. A rate of 0 leaves
        // writes from the one address unlimited.
        service = std::make_unique<Service>(
            *store, [] { return int64_t{1'797'811'200} * microsPerSecond; },
            ServiceOptions{0, 1, nullptr, verifiedOnly, pool.get()});
        EXPECT_TRUE(service->reload());
    }
    Reply write(const std::string& b) { return service->writeScore(b, "10.0.0.1"); }
    std::string read() { return service->readScores("dataRead=readBest").body; }
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<ReplayPool> pool;
    std::unique_ptr<Service> service;
};

}  // namespace

TEST(replayedWrite, aPlayedRoundIsStoredVerifiedAndItsRecordingRanksOnlyOnce) {
    Fixture f;
    ASSERT_EQ(f.write(bodyOf(roundA())).body, "good");
    auto rows = f.store->recent(std::nullopt, 10);
    ASSERT_TRUE(rows && rows->size() == 1u);
    EXPECT_TRUE(rows->front().verified);
    EXPECT_EQ(f.read(), roundA().nowScore + "=Ann,051\n");

    // The same recording again, under another name: a replayed recording, refused.
    Reply again = f.write(bodyOf(roundA(), "Bob"));
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.body, "recording already used by another entry\n");
    EXPECT_EQ(f.store->entryCount(), 1);
    // Both uploads replayed correctly and count as verified; the second was refused for reuse, not
    // for what it plays to.
    EXPECT_EQ(f.pool->counts().verified, 2u);
}

TEST(replayedWrite, claimsTheRecordingDoesNotPlayToAreRefusedWithAReasonAndNothingIsStored) {
    const replaytest::Upload& a = roundA();
    const std::string raw = replaytest::rawOf(a);
    const std::string field = a.form.at("dataReplay");
    struct Case {
        const char* what;
        std::string body;
        const char* reason;
    };
    // Each row departs from the valid upload in one respect, so its reason can be tied to that
    // change. The shortened field loses at least 40 characters and keeps a length divisible by
    // four: 1003 characters would become 960.
    const std::vector<Case> cases = {
        {"score one higher", body(plusOne(a.nowScore), "Ann", "051", field), "plays to another score"},
        {"one landing more", body(a.nowScore, "Ann", "052", field), "lands another number of times"},
        {"another round's recording", body(a.nowScore, "Ann", "051", roundB().form.at("dataReplay")),
         "plays to another score"},
        {"one press a frame later",
         body(a.nowScore, "Ann", "051",
              replaytest::fieldOf(replaytest::rewritten(raw, replaytest::moveThirtiethPress))),
         "state differs"},
        {"recording cut short", body(a.nowScore, "Ann", "051", field.substr(0, (field.size() - 40) / 4 * 4)), "unpack"},
        {"garbage", body(a.nowScore, "Ann", "051", std::string(3000, 'Q')), "unpack"},
        {"giant recording", body(a.nowScore, "Ann", "051", std::string(30000, 'A')), "too large"},
        {"raw recording cut short", body(a.nowScore, "Ann", "051", replaytest::fieldOf(raw.substr(0, raw.size() / 2))),
         "bad recording"},
    };
    Fixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reply r = f.write(c.body);
        EXPECT_EQ(r.status, 422);
        EXPECT_NE(r.body.find(c.reason), std::string::npos) << r.body;
    }
    EXPECT_EQ(f.store->entryCount(), 0);
    ReplayPool::Counts n = f.pool->counts();
    // Each refusal must be counted once, as a mismatch or as a bad recording, including those
    // turned down for size.
    EXPECT_EQ(n.mismatched + n.bad, cases.size());
}

TEST(replayedWrite, aRecordingPastTheFrameCapIsRefusedBeforeItIsPlayed) {
    replay::Limits limits;
    // The round must run longer than this cap for the test to mean anything; the same upload is
    // accepted under the default limits above.
    limits.maxFrames = 1000;
    Fixture f(false, limits);
    Reply r = f.write(bodyOf(roundA()));
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(r.body, "bad recording: more frames than allowed\n");
}

TEST(replayedWrite, rankVerifiedShowsOnlyReplayedEntriesInBothLists) {
    Fixture f(true);
    // Higher, but with no recording: stored, never shown.
    ASSERT_EQ(f.write(body("700000", "Cheat", "051", "")).body, "good");
    ASSERT_EQ(f.write(bodyOf(roundA())).body, "good");
    EXPECT_EQ(f.read(), roundA().nowScore + "=Ann,051\n");
    EXPECT_EQ(f.service->readScores("dataRead=read").body, roundA().nowScore + "=Ann,051\n");
    // The lists so far were kept up to date write by write. Reloading builds them from the store,
    // and that path must apply the verified-only rule too.
    EXPECT_TRUE(f.service->reload());
    EXPECT_EQ(f.read(), roundA().nowScore + "=Ann,051\n");
    // The hidden entry is still stored: the option decides what is shown, not what is kept.
    EXPECT_EQ(f.store->entryCount(), 2);

    // The operator's commands show the flag and rank the same way.
    Config c;
    c.command = "top";
    c.rankVerifiedOnly = true;
    std::ostringstream out, err, listed, suspects;
    std::istringstream in;
    // Answers null for each variable, so the environment of the machine running the test cannot
    // change the result.
    auto env = [](const char*) -> const char* { return nullptr; };
    ASSERT_EQ(runOperatorCommand(c, *f.store, in, out, err, env), 0);
    EXPECT_EQ(out.str().find("Cheat"), std::string::npos);
    EXPECT_NE(out.str().find("=Ann,051\tverified\n"), std::string::npos) << out.str();
    c.command = "list";
    ASSERT_EQ(runOperatorCommand(c, *f.store, in, listed, err, env), 0);
    // Unlike "top", "list" shows the unverified row as well. The newline straight after the jump
    // proves that it carries no flag.
    EXPECT_NE(listed.str().find("700000=Cheat,051\n"), std::string::npos) << listed.str();
    EXPECT_NE(listed.str().find("=Ann,051\tverified\n"), std::string::npos) << listed.str();
    // The unverified high score is what the suspects report points at; the verified one is not.
    c.command = "suspects";
    ASSERT_EQ(runOperatorCommand(c, *f.store, in, suspects, err, env), 0);
    // Looks only from this heading onwards, as other parts of the report may name Ann for other
    // reasons. If the heading is missing, substr throws and the test fails.
    std::string unverified = suspects.str().substr(suspects.str().find("# the highest scores whose recording"));
    EXPECT_NE(unverified.find("700000=Cheat,051\n"), std::string::npos) << suspects.str();
    EXPECT_EQ(unverified.find("=Ann"), std::string::npos) << suspects.str();
}
