// The replay pool keeps its promise of a short wait: a recording kept past the longest wait is answered busy
// without being played, and once the pool knows what a replay costs, an upload that would wait longer is
// turned away at once. Each recording costs its one thread about a quarter of a second (long_recording.h).

#include "replay/replayPool.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "long_recording.h"

using namespace frogrank;

TEST(ReplayPool, aRecordingThatWouldWaitPastTheLongestWaitIsTurnedAwayNotKept) {
    ReplayPool::Options options;
    options.threads = 1;
    options.queue = 16;
    options.maxWait = std::chrono::milliseconds(50);
    ReplayPool pool(options);
    const std::string field = frogtest::longRecordingField();
    // Two at once: the first plays; the one behind it waits longer than allowed and comes back busy, unplayed.
    std::vector<std::future<ReplayVerdict>> verdicts;
    for (int k = 0; k < 2; ++k) {
        auto promise = std::make_shared<std::promise<ReplayVerdict>>();
        verdicts.push_back(promise->get_future());
        ASSERT_TRUE(pool.submit({field, 61000, 50, "client" + std::to_string(k)}, [promise](ReplayVerdict v) {
            promise->set_value(std::move(v));
        })) << k;
    }
    EXPECT_EQ(verdicts[0].get().kind, ReplayVerdict::Kind::refused)
        << "played: a recording left alone scores no upload";
    EXPECT_EQ(verdicts[1].get().kind, ReplayVerdict::Kind::busy);
    ReplayPool::Counts counts = pool.counts();
    EXPECT_EQ(counts.mismatched + counts.bad, 1u);

    // The pool has seen a replay take longer than the wait: with one playing, the next is turned away at once.
    while (pool.playing() > 0) std::this_thread::yield();
    auto playing = std::make_shared<std::promise<ReplayVerdict>>();
    auto first = playing->get_future();
    ASSERT_TRUE(pool.submit({field, 61000, 50, "a"}, [playing](ReplayVerdict v) { playing->set_value(std::move(v)); }));
    while (pool.playing() == 0) std::this_thread::yield();
    EXPECT_FALSE(pool.submit({field, 61000, 50, "b"}, [](ReplayVerdict) { ADD_FAILURE() << "it was queued"; }));
    EXPECT_GE(pool.retryAfterSeconds(), 1);
    first.get();
}
