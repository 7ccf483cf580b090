#include "config.h"
#include "operatorCommands.h"
#include "tickets/ticketDesk.h"

#include "game/common/round_ticket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "played_round.h"
#include "service_fixture.h"

using namespace frogrank;
using namespace frogrank::test;

namespace {

TicketKey key(const std::string& id, char fill) { return TicketKey{id, std::string(32, fill)}; }

// This server's keys: "k2" signs, "k1" is the one it replaced.
const TicketDesk& desk() {
    static const TicketDesk d({key("k2", 'b'), key("k1", 'a')});
    return d;
}

int64_t msOf(int64_t micros) { return micros / 1000; }

// A program that reads the game each frame and taps the pad the next leaf needs, dealt `ticket`.
replaytest::Upload bot(const std::string& ticket, double fps = 60, uint64_t seed = 7) {
    return replaytest::playAndUpload(seed, 51, replaytest::Play{FROG_CONTENT_DIR, ticket, fps});
}

// The seconds the round played after "START": as long as a person playing it takes.
double playedAfterTicket(const replaytest::Upload& u) {
    replay::Replayer r(FROG_CONTENT_DIR);
    return r.playField(u.form.at("dataReplay")).afterTicket;
}

std::string run(const Fixture& f, std::vector<std::string> args, int expected = 0) {
    Config c;
    c.command = args.front();
    c.args.assign(args.begin() + 1, args.end());
    std::ostringstream out, err;
    std::istringstream in;
    EXPECT_EQ(runOperatorCommand(c, *f.store, in, out, err, [](const char*) -> const char* { return nullptr; }),
              expected)
        << err.str();
    return out.str();
}

}  // namespace

// What a cheater tries with a round ticket, and a player without one.
TEST(ticketedWrite, aPlayedRoundIsVerifiedOnlyWithATicketOfOursUnusedFreshAndAsOldAsItsPlay) {
    Fixture f(Fixture::Setup{.tickets = &desk()});
    const int64_t dealt = f.now;
    auto deal = [&] { return f.service->dealTicket("dataTicket=round", "10.0.0.1").body; };
    const std::string ticket = deal();
    ASSERT_TRUE(game::parseRoundTicket(ticket)) << ticket;
    const replaytest::Upload live = bot(ticket);
    const double played = playedAfterTicket(live);
    EXPECT_GT(played, 30);

    // The same program at steps of a tenth of a second, uploading once it is done: its round took less
    // time than it says it played.
    const std::string slowTicket = deal();
    auto started = std::chrono::steady_clock::now();
    const replaytest::Upload slow = bot(slowTicket, 10);
    f.now = dealt +
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    Reply r = f.write(bodyOf(slow));
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(r.body, "recording played longer than its ticket is old\n");

    // Uploaded as a round played live would be: stored and verified, the ticket with it.
    f.now = dealt + static_cast<int64_t>((played + 1) * 1e6);
    ASSERT_EQ(f.write(bodyOf(live)).body, "good");

    // The rest are dealt at the same moment and uploaded ten minutes later, unless said otherwise.
    f.now = dealt;
    const std::string old = deal();
    std::string changedSeed = deal();
    changedSeed[20] = changedSeed[20] == '0' ? '1' : '0';
    std::string otherKey = TicketDesk({key("k2", 'c')}).deal(msOf(dealt));
    struct Case {
        const char* what;
        std::string ticket;
        int64_t uploadedAfterMs;
        uint64_t seed;
        const char* reason;
    };
    const int64_t later = 600'000;
    for (const Case& c : std::initializer_list<Case>{
             {"the same ticket in another round", ticket, later, 8, "ticket already used\n"},
             {"a ticket older than an hour", old, 3'601'000, 9, "ticket expired\n"},
             {"a ticket signed with another key", otherKey, later, 10, "ticket not valid\n"},
             {"a ticket whose seed was changed", changedSeed, later, 12, "ticket not valid\n"},
         }) {
        SCOPED_TRACE(c.what);
        const replaytest::Upload u = bot(c.ticket, 60, c.seed);
        f.now = dealt + c.uploadedAfterMs * 1000;
        Reply refused = f.write(bodyOf(u, "Bob"));
        EXPECT_EQ(refused.status, 422);
        EXPECT_EQ(refused.body, c.reason);
    }
    // A round the ticket never reached: played as sent, stored, but not vouched for.
    f.now = dealt + later * 1000;
    ASSERT_EQ(f.write(bodyOf(replaytest::playAndUpload(11, 51), "Cid")).body, "good");
    std::string listed = run(f, {"list"});
    EXPECT_NE(listed.find("=Ann,051\tverified"), std::string::npos) << listed;
    EXPECT_NE(listed.find("=Cid,051\tunverified: no ticket"), std::string::npos) << listed;
    EXPECT_EQ(f.store->entryCount(), 2);
    EXPECT_NE(f.metrics.render({}).find("frog_rank_replays_total{outcome=\"ticket_refused\"} 5"), std::string::npos);
}

// Every instance holds the same keys: a ticket one deals, another checks; a key being replaced still counts.
TEST(ticketedWrite, anotherInstanceWithTheSameKeysTakesTheTicketAndItRanksOnceAcrossThem) {
    Fixture a(Fixture::Setup{.tickets = &desk()});
    // An instance not yet given the new key signs with the old one.
    TicketDesk before({key("k1", 'a')});
    Fixture b(Fixture::Setup{.tickets = &before, .sharedStore = a.store});
    const std::string fromB = b.service->dealTicket("dataTicket=round", "10.0.0.2").body;
    const std::string fromA = a.service->dealTicket("dataTicket=round", "10.0.0.1").body;
    const replaytest::Upload first = bot(fromB);
    const replaytest::Upload second = bot(fromA, 60, 8);
    for (Fixture* f : {&a, &b}) f->now = f->now + int64_t{600} * microsPerSecond;
    EXPECT_EQ(a.write(bodyOf(first)).body, "good");
    EXPECT_EQ(a.store->entryCount(), 1);
    // Its round again on the other instance: the ticket is spent.
    EXPECT_EQ(b.write(bodyOf(bot(fromB, 60, 9), "Bob")).body, "ticket already used\n");
    // The other way round: the old key's instance does not know the new key.
    EXPECT_EQ(b.write(bodyOf(second, "Cid")).body, "ticket not valid\n");
}

// A program reading the game each frame, on a ticket and in real time, is stored; its taps show it, and a
// score above the hold waits for an operator.
TEST(ticketedWrite, aProgramPlayingInRealTimeShowsInSuspectsByItsTapsAndWaitsOffTheBoardUntilApproved) {
    Fixture f(Fixture::Setup{.tickets = &desk(), .holdAbove = 50000});
    const replaytest::Upload u = bot(f.service->dealTicket("dataTicket=round", "10.0.0.1").body);
    f.now = f.now + static_cast<int64_t>((playedAfterTicket(u) + 1) * 1e6);
    ASSERT_EQ(f.write(bodyOf(u)).body, "good");
    EXPECT_EQ(f.read(), "");
    EXPECT_EQ(f.service->readScores("dataRead=read").body, "");

    std::string suspects = run(f, {"suspects"});
    std::string fast = suspects.substr(0, suspects.find("# entries held"));
    EXPECT_NE(fast.find("=Ann,051\tverified\theld\ttaps 17 ms (spread 0 ms), 51 of 51 fast in a row"),
              std::string::npos)
        << suspects;
    std::string held = suspects.substr(suspects.find("# entries held"));
    EXPECT_NE(held.substr(0, held.find("# the highest")).find("=Ann,051"), std::string::npos) << suspects;

    auto id = f.store->recent(std::nullopt, 1)->front().id;
    EXPECT_EQ(run(f, {"approve", std::to_string(id), "--by", "ops"}), "approved 1 entries\n");
    EXPECT_EQ(run(f, {"approve", std::to_string(id)}, 3), "approved 0 entries\n");
    ASSERT_TRUE(f.service->reload());
    EXPECT_EQ(f.read(), u.nowScore + "=Ann,051\n");
    std::string top = run(f, {"top"});
    EXPECT_NE(top.find("=Ann,051\tverified\ttaps 17 ms"), std::string::npos) << top;
    EXPECT_NE(run(f, {"audit"}).find("\tops\tapprove entries: 1 (" + std::to_string(id) + ")"), std::string::npos);
}
