// Uploads whose recordings wait for a replay, against the real frog-rank with one replay thread and one
// database thread: waiting uploads hold no thread another request needs, a full queue turns uploads away at
// once with Retry-After, and one address gets its share of the replay thread and no more. Every recording keeps
// the one thread busy for about a quarter of a second (long_recording.h), long past what a reply takes.

#include "harness.h"
#include "long_recording.h"
#include "score_form.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

using namespace frogtest;

namespace {

constexpr const char* writePath = "/app/padrank/W_padrank.php";

// One upload's reply and its place among the replies.
struct Answer {
    int status = 0;
    std::string body, retryAfter;
    int order = 0;
};

class replayQueue : public ::testing::Test {
protected:
    void start(std::vector<std::string> extra) {
        metricsPort_ = freePort();
        // The queue's length alone turns uploads away here, not the longest wait.
        std::vector<std::string> args{"--db",
                                      "sqlite:" + dir_.path() + "/rank.db",
                                      "--write-rate",
                                      "0",
                                      "--access-log",
                                      "off",
                                      "--workers",
                                      "1",
                                      "--replay-threads",
                                      "1",
                                      "--replay-wait",
                                      "600",
                                      "--trust-proxy",
                                      "127.0.0.1",
                                      "--metrics-listen",
                                      "127.0.0.1:" + std::to_string(metricsPort_)};
        args.insert(args.end(), extra.begin(), extra.end());
        server_ = std::make_unique<ServerProcess>(args, dir_.path());
        ASSERT_TRUE(server_->ready()) << server_->log();
    }

    // Posts the expensive upload as the player at `addr`, on a thread of its own.
    void upload(const std::string& addr) {
        std::lock_guard lock(mutex_);
        int k = static_cast<int>(answers_.size());
        answers_.emplace_back();
        senders_.emplace_back([this, addr, k] {
            httplib::Client client("127.0.0.1", server_->port());
            client.set_read_timeout(60);
            auto res = client.Post(writePath, {{"X-Forwarded-For", addr}}, uploadBody(),
                                   "application/x-www-form-urlencoded");
            std::lock_guard lock(mutex_);
            Answer& a = answers_[k];
            a.order = ++answered_;
            if (!res) return;
            a.status = res->status;
            a.body = res->body;
            a.retryAfter = res->get_header_value("Retry-After");
        });
    }

    void waitForAll() {
        for (auto& t : senders_) t.join();
        senders_.clear();
    }

    int answered() {
        std::lock_guard lock(mutex_);
        return answered_;
    }

    int busyAnswers() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(
            std::count_if(answers_.begin(), answers_.end(), [](const Answer& a) { return a.status == 503; }));
    }

    // The replay queue's gauge on the metrics port.
    int queued(const char* state) {
        httplib::Client client("127.0.0.1", metricsPort_);
        auto res = client.Get("/metrics");
        std::string key = std::string("frog_rank_replay_queue{state=\"") + state + "\"} ";
        size_t at = res ? res->body.find(key) : std::string::npos;
        return at == std::string::npos ? -1 : std::atoi(res->body.c_str() + at + key.size());
    }

    // Until `ready` holds, for at most about twenty seconds.
    template <class Ready>
    bool eventually(Ready ready) {
        for (int k = 0; k < 2000; ++k) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static const std::string& uploadBody() {
        static const std::string body = writeForm(61000, "Ann", "050") + "&dataReplay=" + longRecordingField();
        return body;
    }

    void TearDown() override { waitForAll(); }

    TempDir dir_{"frog-rank-replays"};
    int metricsPort_ = 0;
    std::unique_ptr<ServerProcess> server_;
    std::mutex mutex_;
    std::vector<Answer> answers_;
    int answered_ = 0;
    std::vector<std::thread> senders_;
};

}  // namespace

TEST_F(replayQueue, uploadsWaitingForReplaysHoldNoThreadAndAFullQueueTurnsThemAwayAtOnce) {
    start({"--replay-queue", "3"});
    // Twelve players upload at once: one plays, three wait, and those that find the queue full are turned away.
    constexpr int uploads = 12;
    for (int k = 0; k < uploads; ++k) upload("198.51.100." + std::to_string(k + 1));
    // One turned away means the queue is full: three waiting (and one playing once the thread has taken it),
    // most of a second of replays.
    ASSERT_TRUE(eventually([&] { return busyAnswers() > 0; })) << "no upload was turned away";
    // The one database thread is free for a write without a recording while the uploads wait.
    httplib::Client client("127.0.0.1", server_->port());
    client.set_read_timeout(60);
    auto plain = client.Post(writePath, writeForm(62000, "Bob", "050"), "application/x-www-form-urlencoded");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, "good");
    int answeredByThen = answered();
    waitForAll();
    EXPECT_EQ(queued("waiting"), 0) << "the metrics port shows the queue";
    EXPECT_EQ(queued("playing"), 0);

    int busy = 0, played = 0, lastPlayed = 0, lastBusy = 0;
    for (const auto& a : answers_) {
        SCOPED_TRACE(a.body);
        if (a.status == 503) {
            ++busy;
            lastBusy = std::max(lastBusy, a.order);
            EXPECT_EQ(a.body, "not stored: replays busy\n");
            EXPECT_GE(std::atoi(a.retryAfter.c_str()), 1) << "Retry-After: " << a.retryAfter;
        } else {
            ++played;
            lastPlayed = std::max(lastPlayed, a.order);
            EXPECT_EQ(a.status, 422) << "a recording left alone reaches no upload";
        }
    }
    EXPECT_GE(played, 3) << "the queue takes three, and the one playing when the thread has taken it";
    EXPECT_EQ(played + busy, uploads);
    EXPECT_LT(lastBusy, lastPlayed) << "an upload turned away is answered at once, not after the replays";
    EXPECT_LT(answeredByThen, uploads) << "the write waited for the replays";
}

TEST_F(replayQueue, oneAddressGetsItsShareOfTheReplaysAndAnotherPlayerGoesFirst) {
    start({"--replay-queue", "64", "--replay-per-address", "3"});
    // One address sends seven: three are taken (one playing, two waiting), the rest are turned away at once.
    for (int k = 0; k < 7; ++k) upload("203.0.113.9");
    ASSERT_TRUE(eventually([&] { return busyAnswers() > 0; })) << "the address was never held to its share";
    // Another player's upload, after them, is played before the flood's last.
    upload("198.51.100.1");
    waitForAll();
    std::vector<int> floodPlayed;
    for (size_t k = 0; k < 7; ++k) {
        if (answers_[k].status == 422) floodPlayed.push_back(answers_[k].order);
        else EXPECT_EQ(answers_[k].body, "not stored: replays busy\n");
    }
    ASSERT_GE(floodPlayed.size(), 3u);
    EXPECT_LT(floodPlayed.size(), 7u);
    EXPECT_EQ(answers_[7].status, 422);
    EXPECT_LT(answers_[7].order, *std::max_element(floodPlayed.begin(), floodPlayed.end()));
}
