// Fair shares between clients: the groups an address counts in, write allowances per address and per
// prefix, connection caps, and the replay queue's turns.

#include "limits/addressKeys.h"
#include "limits/connectionCaps.h"
#include "limits/writeLimits.h"
#include "replay/fairQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

using namespace frogrank;

// Two keys come from one address. IPv4 counts by itself and by its /24, IPv6 by its /64 and its
// /48, so 2001:db8:1:2::1 and 2001:db8:1:3::1 differ in own but share the prefix 2001:db8:1::/48.
// Text that is no address is its own key with an empty prefix.
TEST(addressKeys, groupsAnAddressByItselfAndByItsNeighbourhood) {
    struct Case {
        const char* addr;
        const char* own;
        const char* prefix;
    };
    for (auto c :
         std::initializer_list<Case>{{"10.0.0.1", "10.0.0.1", "10.0.0.0/24"},
                                     {"::ffff:10.0.0.1", "10.0.0.1", "10.0.0.0/24"},
                                     {"2001:db8:1:2::1", "2001:db8:1:2::/64", "2001:db8:1::/48"},
                                     {"2001:db8:1:2:ffff:eeee:dddd:cccc", "2001:db8:1:2::/64", "2001:db8:1::/48"},
                                     {"2001:db8:1:3::1", "2001:db8:1:3::/64", "2001:db8:1::/48"},
                                     {"2001:db8:2:3::1", "2001:db8:2:3::/64", "2001:db8:2::/48"},
                                     {"::1", "::/64", "::/48"},
                                     {"unknown", "unknown", ""}}) {
        SCOPED_TRACE(c.addr);
        auto keys = addressKeys(c.addr);
        EXPECT_EQ(keys.own, c.own);
        EXPECT_EQ(keys.prefix, c.prefix);
    }
}

// A write needs room in both allowances, so the tighter one decides. Twenty /64s could make forty
// writes by themselves, but their /48 lets five through. Twenty addresses inside one /64 share a
// single own key, so two pass at once and one more after a minute.
TEST(WriteLimits, anAttackerSpreadOverOnePrefixSharesItsAllowance) {
    struct Case {
        const char* what;
        std::string (*addr)(int);
        int good, aMinuteLater;
    };
    // Two writes per address at once, five per prefix; a minute refills one and five.
    for (auto c : std::initializer_list<Case>{
             {"twenty /64s of one /48", [](int k) { return "2001:db8:7:" + std::to_string(k) + "::1"; }, 5, 5},
             {"twenty addresses of one /24", [](int k) { return "203.0.113." + std::to_string(k + 1); }, 5, 5},
             {"twenty addresses of one /64", [](int k) { return "2001:db8:7:1::" + std::to_string(k + 1); }, 2, 1}}) {
        SCOPED_TRACE(c.what);
        WriteLimits limits({1, 2}, {5, 5});
        int good = 0, later = 0;
        for (int k = 0; k < 20; ++k) good += limits.allow(c.addr(k), 0);
        EXPECT_EQ(good, c.good);
        EXPECT_TRUE(limits.allow("2001:db8:8::1", 0)) << "a player of another prefix is not held up";
        EXPECT_TRUE(limits.allow("198.51.100.1", 0));
        // Times are in microseconds, so this is 60 seconds after the first round, which left the
        // tighter allowance empty.
        for (int k = 0; k < 20; ++k) later += limits.allow(c.addr(k), 60'000'000);
        EXPECT_EQ(later, c.aMinuteLater);
    }
}

// The caps are three per own key and five per prefix. admit() returns the keys it counted, and
// these are kept because release() needs them to give the place back.
TEST(ConnectionCaps, oneAddressOrOnePrefixHoldsOnlyItsShare) {
    ConnectionCaps caps(3, 5);
    std::vector<AddressKeys> held;
    for (int k = 0; k < 3; ++k) held.push_back(*caps.admit("203.0.113.7"));
    EXPECT_FALSE(caps.admit("203.0.113.7")) << "a fourth from one address";
    EXPECT_FALSE(caps.admit("::ffff:203.0.113.7")) << "the same address written IPv4-mapped";
    held.push_back(*caps.admit("203.0.113.8"));
    held.push_back(*caps.admit("203.0.113.9"));
    // Three from .7 and one each from .8 and .9 make five, so the /24 is full although .10 itself
    // holds nothing.
    EXPECT_FALSE(caps.admit("203.0.113.10")) << "a sixth from one /24";
    EXPECT_TRUE(caps.admit("198.51.100.1")) << "another neighbourhood is not held up";
    // Giving back one of .7's places leaves four in the /24, and .10 becomes the fifth.
    caps.release(held.front());
    EXPECT_TRUE(caps.admit("203.0.113.10")) << "a closed one makes room";
    // Every address of a /64 is one client.
    ConnectionCaps v6(2, 0);
    // The prefix cap of 0 does not refuse these, so the third is turned away by the cap of two on
    // their shared /64.
    EXPECT_TRUE(v6.admit("2001:db8::1"));
    EXPECT_TRUE(v6.admit("2001:db8::2"));
    EXPECT_FALSE(v6.admit("2001:db8::3"));
}

// The queue holds ten jobs in total and four per client. A client over its own limit gets
// clientFull, which is a different answer from the full that meets everyone.
TEST(FairQueue, aFloodingClientGetsItsShareAndNoMore) {
    FairQueue<int> queue(10, 4);
    using Admit = FairQueue<int>::Admit;
    // One client floods with long jobs; beyond its four the rest are turned away.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(queue.push("flood", k), k < 4 ? Admit::queued : Admit::clientFull) << k;
    // Two players upload once each; their jobs come before the flood's second.
    EXPECT_EQ(queue.push("ann", 100), Admit::queued);
    auto first = queue.pop(1000);
    ASSERT_TRUE(first);
    std::string firstClient = first->first;
    EXPECT_EQ(queue.push("bob", 200), Admit::queued);
    std::vector<std::string> order{firstClient};
    for (int k = 0; k < 3; ++k) order.push_back(queue.pop(1000)->first);
    // Four pops with one job each from ann and bob leave exactly two for the flood. Who came first
    // is not fixed by these checks.
    EXPECT_EQ(std::count(order.begin(), order.end(), "flood"), 2) << "ann and bob each once between the flood's";
    EXPECT_NE(std::find(order.begin(), order.end(), "ann"), order.end());
    EXPECT_NE(std::find(order.begin(), order.end(), "bob"), order.end());

    // Turns follow time used, not jobs: a client whose replays cost ten times as much waits ten times as long.
    FairQueue<int> timed(100, 0);
    // Forty jobs each keep both clients waiting through all 22 turns, so the split comes from
    // their cost alone. Two slow turns at 100,000 equal twenty quick ones at 10,000, and the
    // bounds below allow one turn of slack.
    for (int k = 0; k < 40; ++k) {
        timed.push("slow", k);
        timed.push("quick", k);
    }
    std::map<std::string, int> turns;
    for (int k = 0; k < 22; ++k) {
        auto job = timed.pop(1000);
        ++turns[job->first];
        timed.finished(job->first, 1000, job->first == "slow" ? 100'000 : 10'000);
    }
    EXPECT_LE(turns["slow"], 3);
    EXPECT_GE(turns["quick"], 19);

    // The whole queue: full for everyone.
    FairQueue<int> small(2, 0);
    EXPECT_EQ(small.push("a", 1), Admit::queued);
    EXPECT_EQ(small.push("b", 2), Admit::queued);
    // c has nothing waiting, so this refusal comes from the total of two.
    EXPECT_EQ(small.push("c", 3), Admit::full);
    // Taking a job out by condition returns it and frees its place at once, which is why c's
    // second push is accepted.
    EXPECT_EQ(small.takeIf([](int job) { return job == 2; }), std::vector<int>{2});
    EXPECT_EQ(small.waiting(), 1u);
    EXPECT_EQ(small.push("c", 3), Admit::queued);
    EXPECT_EQ(small.takeIf([](int) { return true; }).size(), 2u);
    EXPECT_EQ(small.waiting(), 0u);
}
