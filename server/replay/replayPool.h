#pragma once
// Plays uploaded recordings again on a bounded pool of threads, each with its own copy of the game, and
// says whether a recording reaches the score and landings its upload claims, playing each with the
// content of the build that made it. Does not touch the store.

#include "replay/contentSets.h"
#include "round_replay.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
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
    std::string reason;  // why it was refused or not played: one of a few fixed lines, so metrics can count them
    std::string detail;  // the numbers behind it, for the event log
    std::string seed;    // the round's generator state in hex, once played
};

// Compares what the replay reached with what the upload claims.
ReplayVerdict judgeReplay(const replay::Outcome& outcome, int32_t score, int32_t jumps);

class ReplayPool {
public:
    struct Options {
        size_t threads = 4;
        size_t queue = 256;  // waiting recordings beyond this are turned away (busy)
        int nice = 10;       // the replay threads' priority, below the network threads
        replay::Limits limits;
        std::string contentDir = FROG_CONTENT_DIR;  // this build's own content
        std::string contentSets;                    // a folder of other builds' content; empty: none
        std::chrono::milliseconds rescanSets = std::chrono::seconds(5);  // at most this often, on a miss
    };
    struct Counts {
        uint64_t verified = 0, mismatched = 0, bad = 0, busy = 0, unknownBuild = 0;
    };

    explicit ReplayPool(Options options);
    ~ReplayPool();
    ReplayPool(const ReplayPool&) = delete;
    ReplayPool& operator=(const ReplayPool&) = delete;

    // Blocks the calling thread until its recording has been played (or turned away).
    ReplayVerdict verify(std::string field, int32_t score, int32_t jumps);
    Counts counts() const;
    // The content sets recordings are played with, by name.
    std::map<std::string, std::string> contentSets() { return sets_.held(); }

private:
    struct Job {
        std::string field;
        int32_t score = 0, jumps = 0;
        std::promise<ReplayVerdict> done;
    };
    void work();
    ReplayVerdict play(std::map<std::string, std::unique_ptr<replay::Replayer>>& replayers, const Job& job,
                       replay::Outcome& outcome);

    Options options_;
    ContentSets sets_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    std::atomic<uint64_t> verified_{0}, mismatched_{0}, bad_{0}, busy_{0}, unknownBuild_{0};
};

}  // namespace frogrank
