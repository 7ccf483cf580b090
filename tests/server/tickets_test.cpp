/*
 * Follows a round ticket from the text of its keys to the HTTP status a request gets, then tests
 * the finder of rounds tapped too fast. A desk built from a list of keys deals tickets, the game's
 * own parser reads them back, and the desk checks them against a play time and a clock value that
 * are both passed in, so no test waits for real time. The service borrows the desk by pointer and
 * gets a fixed clock, which leaves the request text and the address as what decides its answers.
 */
#include "config.h"
#include "moderation/suspects.h"
#include "service.h"
#include "store/sqliteStore.h"
#include "tickets/ticketDesk.h"

#include <gtest/gtest.h>

#include "game/common/round_ticket.h"

using namespace frogrank;

namespace {

// 64 hex digits spell 32 bytes, the secret length the desks here use. hex32('b') therefore decodes
// to 32 bytes of 0xbb, not to 32 letters b.
const std::string hex32(char digit) { return std::string(64, digit); }

}  // namespace

TEST(TicketDesk, aTicketHoldsForTheTimeSinceItWasDealtAndForThisServersKeysOnly) {
    // The order matters: the first key signs new tickets, while the second only keeps tickets
    // dealt before a key change valid.
    TicketDesk desk({{"k2", std::string(32, 'b')}, {"k1", std::string(32, 'a')}});
    const int64_t dealtMs = 1'797'811'200'000;
    std::string t = desk.deal(dealtMs);
    auto parsed = game::parseRoundTicket(t);
    ASSERT_TRUE(parsed) << t;
    EXPECT_EQ(parsed->keyId, "k2");
    EXPECT_EQ(parsed->issuedMs, dealtMs);
    // Two tickets of the same millisecond must still differ in their seed.
    EXPECT_NE(game::parseRoundTicket(desk.deal(dealtMs))->seed, parsed->seed);
    struct Case {
        const char* what;
        std::string ticket;
        double played;
        // Added to the dealing time to give the clock at the check, so a negative age checks the
        // ticket before it was dealt. The age is in milliseconds but played is in seconds.
        int64_t ageMs;
        const char* reason;
    };
    // Swaps just the last character for one sure to differ: an 'A' becomes 'B', anything else
    // becomes 'A'.
    std::string tail = t.substr(0, t.size() - 1) + (t.back() == 'A' ? 'B' : 'A');
    // The rows bracket the limits: 61.5 s played on a 60 s old ticket passes and 90 s does not,
    // and 3'600'001 ms is one past the hour. An empty reason means the ticket is accepted.
    for (const Case& c : std::initializer_list<Case>{
             {"played as long as it was out", t, 60, 61'000, ""},
             {"played a little longer than its age, within the clocks' slack", t, 61.5, 60'000, ""},
             {"played much longer than its age", t, 90, 60'000, "recording played longer than its ticket is old"},
             {"older than an hour", t, 60, 3'600'001, "ticket expired"},
             {"dealt in the future", t, 0, -10'000, "ticket not valid"},
             {"the replaced key's", TicketDesk({{"k1", std::string(32, 'a')}}).deal(dealtMs), 1, 2000, ""},
             {"a key of that name with another secret", TicketDesk({{"k2", std::string(32, 'c')}}).deal(dealtMs), 1,
              2000, "ticket not valid"},
             {"an unknown key", TicketDesk({{"k3", std::string(32, 'b')}}).deal(dealtMs), 1, 2000, "ticket not valid"},
             {"a changed signature", tail, 1, 2000, "ticket not valid"},
             {"not a ticket", "1.k2.00.1.x", 1, 2000, "ticket not valid"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(desk.check(c.ticket, c.played, dealtMs + c.ageMs), c.reason);
    }
    // Without keys there is nothing to sign with, so the desk deals empty text.
    EXPECT_EQ(TicketDesk().deal(dealtMs), "");
}

TEST(TicketDesk, keysComeAsIdAndHexAndABadOneStopsTheServerFromStarting) {
    std::string error;
    // The current key comes first and the old ones follow, separated by commas. The result keeps
    // that order, which makes k2 the signing key.
    auto keys = parseTicketKeys("k2:" + hex32('b'), "k1:" + hex32('a') + ",k0:" + hex32('9'), error);
    ASSERT_TRUE(keys) << error;
    ASSERT_EQ(keys->size(), 3u);
    EXPECT_EQ(keys->front().id, "k2");
    EXPECT_EQ(keys->front().secret, std::string(32, '\xbb'));
    // No keys at all is a valid setting: the result is present but holds an empty list, unlike the
    // failures below.
    EXPECT_TRUE(parseTicketKeys("", "", error)->empty());
    // In order: a secret of 31 bytes, a digit that is not hex, a space in the id, no id, an old
    // key without a current one, and one id used twice.
    for (auto [current, old] :
         std::initializer_list<std::pair<std::string, std::string>>{{"k2:" + hex32('b').substr(2), ""},
                                                                    {"k2:" + hex32('g'), ""},
                                                                    {"k 2:" + hex32('b'), ""},
                                                                    {hex32('b'), ""},
                                                                    {"", "k1:" + hex32('a')},
                                                                    {"k1:" + hex32('b'), "k1:" + hex32('a')}}) {
        SCOPED_TRACE(current + " / " + old);
        EXPECT_FALSE(parseTicketKeys(current, old, error));
    }
    // Stands in for the process environment: the ticket key alone is set, with a secret of only
    // two bytes.
    auto env = [](const char* name) -> const char* {
        return std::string(name) == "FROG_RANK_TICKET_KEY" ? "short:abcd" : nullptr;
    };
    EXPECT_FALSE(parseConfig({}, env).config);
}

TEST(Service, ticketsAreDealtToTheGamesRequestAlonePerAddressAtTheirRate) {
    std::string error;
    auto store = SqliteStore::open(":memory:", error);
    ASSERT_TRUE(store && store->migrate());
    TicketDesk desk({{"k1", std::string(32, 'a')}});
    ServiceOptions options{0, 1};
    options.tickets = &desk;
    // Two requests from one address pass and the third gets 429. The clock stands still, so the
    // allowance is not refilled during the test.
    options.ticketsPerAddress = {1, 2};
    Service service(
        *store, [] { return int64_t{1'797'811'200} * microsPerSecond; }, options);
    // The query must match exactly. These two refusals leave the allowance of "a" untouched, or
    // the second good request below would already get 429.
    EXPECT_EQ(service.dealTicket("dataTicket=round&x=1", "a").status, 400);
    EXPECT_EQ(service.dealTicket("dataTicket=more", "a").status, 400);
    EXPECT_TRUE(game::parseRoundTicket(service.dealTicket("dataTicket=round", "a").body));
    EXPECT_EQ(service.dealTicket("dataTicket=round", "a").status, 200);
    EXPECT_EQ(service.dealTicket("dataTicket=round", "a").status, 429);
    EXPECT_EQ(service.dealTicket("dataTicket=round", "b").status, 200);
    // With no desk in its options the service answers 404, as if the route did not exist.
    Service off(
        *store, [] { return int64_t{0}; }, ServiceOptions{0, 1});
    EXPECT_EQ(off.dealTicket("dataTicket=round", "a").status, 404);
}

TEST(Moderation, suspectsPointAtPlayedRoundsTappedFasterThanPeoplePress) {
    struct Case {
        TapTiming taps;
        bool pointed;
    };
    // The all-zero row is a round with no tap timing; its zero median must not count as very fast
    // pressing.
    for (auto [taps, pointed] : std::initializer_list<Case>{{{51, 17, 0, 51}, true},
                                                            {{63, 267, 106, 0}, false},
                                                            {{60, 180, 90, 12}, true},
                                                            {{60, 110, 40, 3}, true},
                                                            {{60, 200, 80, 9}, false},
                                                            {{0, 0, 0, 0}, false}}) {
        SCOPED_TRACE(std::to_string(taps.medianMs) + " " + std::to_string(taps.fastRun));
        // A new finder for each case, so a row pointed at earlier cannot show up in a later
        // report.
        SuspectFinder finder;
        StoredRow row;
        row.id = 1;
        row.score = 300000;
        row.jumps = taps.jumps;
        row.verified = true;
        row.taps = taps;
        finder.add(row);
        EXPECT_EQ(finder.report(10).fastTaps.size(), pointed ? 1u : 0u);
    }
}
