#pragma once
// Plays uploaded recordings again on a bounded pool of threads, each with its own copy of the game, and
// says whether a recording reaches the score and landings its upload claims, playing each with the
// content of the build that made it. Recordings wait in a queue shared fairly between clients
// (FairQueue); nobody waits on a full queue: a recording without room is turned away at once. Does not
// touch the store.

#include "rankList.h"
#include "replay/contentSets.h"
#include "replay/fairQueue.h"
#include "replay/round_replay.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace frogrank {

struct ReplayVerdict {
    // unknownBuild: the recording names content this server does not hold; it cannot be played, and the
    // upload is stored unverified.
    enum class Kind { verified, refused, busy, unknownBuild };
    Kind kind = Kind::refused;
    std::string reason;    // why it was refused or not played: one of a few fixed lines, so metrics can count them
    std::string detail;    // the numbers behind it, for the event log
    std::string seed;      // the round's generator state in hex, once played
    std::string ticket{};  // the round ticket it was played with, as recorded; empty: none
    double afterTicket{};  // seconds it played after taking the ticket
    TapTiming taps{};      // how quickly its jumps came, once played
};

// Compares what the replay reached with what the upload claims.
ReplayVerdict judgeReplay(const replay::Outcome& outcome, int32_t score, int32_t jumps);

// One upload's recording, what the upload claims it plays to, and whose share of replay time it takes.
struct ReplayRequest {
    std::string field;  // the dataReplay field as sent
    int32_t score = 0;
    int32_t jumps = 0;
    std::string client;  // the uploader's address key (addressKeys().own)
};

class ReplayPool {
public:
    struct Options {
        size_t threads = 4;
        size_t queue = 256;    // recordings waiting at most; beyond it uploads are turned away (busy)
        size_t perClient = 0;  // recordings one client may have waiting or playing; 0: no cap
        // The longest a recording waits for a thread: one that would wait longer (by the recent cost of a
        // replay) is turned away at once, and one still waiting when it is up is answered busy unplayed.
        std::chrono::milliseconds maxWait{2000};
        int nice = 10;  // the replay threads' priority, below the network threads
        replay::Limits limits;
        std::string contentDir = FROG_CONTENT_DIR;  // this build's own content
        std::string contentSets;                    // a folder of other builds' content; empty: none
        std::chrono::milliseconds rescanSets = std::chrono::seconds(5);  // at most this often, on a miss
    };
    struct Counts {
        uint64_t verified = 0, mismatched = 0, bad = 0, busy = 0, unknownBuild = 0;
    };
    // Gets the verdict, once, on a replay thread.
    using Done = std::function<void(ReplayVerdict)>;

    explicit ReplayPool(Options options);
    // Drains, then ends the threads.
    ~ReplayPool();
    ReplayPool(const ReplayPool&) = delete;
    ReplayPool& operator=(const ReplayPool&) = delete;

    // Queues a recording and returns at once. False when it is turned away (the queue is full or would keep
    // it past maxWait, its client already has its share waiting or playing, or the pool is draining): `done`
    // is then never called.
    bool submit(ReplayRequest request, Done done);
    // Blocks the calling thread until its recording has been played (or turned away); for tools and tests.
    ReplayVerdict verify(std::string field, int32_t score, int32_t jumps);
    // Recordings waiting for a thread, and playing, now.
    size_t waiting() const;
    size_t playing() const;
    // About how long, in whole seconds (at least 1), until the queue has room again.
    int retryAfterSeconds() const;
    // Stops taking recordings: those waiting get a busy verdict, and it returns once those playing are done.
    void drain();
    Counts counts() const;
    // The content sets recordings are played with, by name.
    std::map<std::string, std::string> contentSets() { return sets_.held(); }

private:
    struct Job {
        ReplayRequest request;
        Done done;
        std::chrono::steady_clock::time_point queued;
    };
    void work();
    // Answers busy the recordings whose wait is up, a few times a wait, until the pool ends.
    void sweep();
    // How long a recording queued now for `client` would wait (the jobs that would go before it, by the recent
    // cost of a replay); for no client in particular, behind every waiting job. Under the lock.
    int64_t expectedWaitMicros(const std::string* client = nullptr) const;
    // Plays a recording with its own content set and counts the verdict.
    ReplayVerdict play(std::map<std::string, std::unique_ptr<replay::Replayer>>& replayers,
                       const ReplayRequest& request);
    ReplayVerdict playWithItsContent(std::map<std::string, std::unique_ptr<replay::Replayer>>& replayers,
                                     const ReplayRequest& request, replay::Outcome& outcome);

    Options options_;
    ContentSets sets_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_, sweepWake_;
    FairQueue<Job> queue_;
    size_t playing_ = 0;
    size_t sweeping_ = 0;          // late recordings being answered busy: a drain waits for them too
    int64_t meanMicros_ = 50'000;  // a replay's recent cost: the charge until it is known, and the wait estimate
    bool draining_ = false, stopping_ = false;
    std::vector<std::thread> threads_;
    std::thread sweeper_;
    std::atomic<uint64_t> verified_{0}, mismatched_{0}, bad_{0}, busy_{0}, unknownBuild_{0};
};

}  // namespace frogrank
