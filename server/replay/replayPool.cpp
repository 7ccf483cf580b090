/*
 * Checks uploads by playing their recordings on worker threads. verify queues a job under the
 * mutex and waits on its future; a worker takes the job, plays it outside the lock, judges the
 * outcome and fulfils the promise. The queue and the stopping flag are guarded by the mutex, while
 * the counters are atomics that counts reads without it.
 */
#include "replayPool.h"

#include "log.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

namespace frogrank {

ReplayVerdict judgeReplay(const replay::Outcome& o, int32_t score, int32_t jumps) {
    ReplayVerdict v;
    // A recording that failed to play has no result to compare, so seed and detail stay empty.
    if (!o.error.empty()) {
        v.reason = o.error;
        return v;
    }
    char seed[40];
    std::snprintf(seed, sizeof seed, "%016" PRIx64 "%016" PRIx64, o.seed[0], o.seed[1]);
    v.seed = seed;
    // kind starts as refused and the first mismatch names the reason; verified needs an offered
    // upload, an equal score and equal landings.
    if (!o.uploadOffered) v.reason = "recording ends where the game offers no upload";
    else if (o.score != score) v.reason = "recording plays to another score";
    else if (o.landings != jumps) v.reason = "recording lands another number of times";
    else v.kind = ReplayVerdict::Kind::verified;
    v.detail = "played " + std::to_string(o.score) + " with " + std::to_string(o.landings) + " landings in " +
               std::to_string(o.frames) + " frames; claimed " + std::to_string(score) + " with " +
               std::to_string(jumps);
    return v;
}

ReplayPool::ReplayPool(Options options) : options_(std::move(options)) {
    // With no threads, verify would wait forever on a queued job.
    if (options_.threads == 0) options_.threads = 1;
    for (size_t i = 0; i < options_.threads; ++i) threads_.emplace_back([this] { work(); });
}

ReplayPool::~ReplayPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

ReplayVerdict ReplayPool::verify(std::string field, int32_t score, int32_t jumps) {
    auto job = std::make_shared<Job>();
    job->field = std::move(field);
    job->score = score;
    job->jumps = jumps;
    auto result = job->done.get_future();
    {
        std::lock_guard lock(mutex_);
        // The limit covers waiting jobs, not those being played: 4 threads and a queue of 256 can
        // hold 260.
        if (stopping_ || queue_.size() >= options_.queue) {
            ++busy_;
            return ReplayVerdict{ReplayVerdict::Kind::busy, "replays queue full", {}, {}};
        }
        queue_.push_back(job);
    }
    wake_.notify_one();
    return result.get();
}

void ReplayPool::work() {
    // Reads are answered from memory on the network threads; a replay must not take their cores, so its
    // thread runs at a lower priority (Linux gives each thread its own nice value).
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), options_.nice);
    // Each thread keeps its own game: class-wide values are per thread.
    replay::Replayer replayer(options_.contentDir);
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // A worker leaves only when the queue is empty, so jobs queued before shutdown still
            // get their verdict.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        replay::Outcome outcome = replayer.playField(job->field, options_.limits);
        ReplayVerdict v = judgeReplay(outcome, job->score, job->jumps);
        if (v.kind == ReplayVerdict::Kind::verified) ++verified_;
        else if (outcome.error.empty()) ++mismatched_;
        else ++bad_;
        if (v.kind != ReplayVerdict::Kind::verified)
            logEvent("info", "replay_refused",
                     {{"reason", v.reason}, {"detail", v.detail}, {"frames", outcome.frames}});
        // Comes last, so the counters already include this job when verify returns.
        job->done.set_value(std::move(v));
    }
}

ReplayPool::Counts ReplayPool::counts() const {
    return Counts{verified_.load(), mismatched_.load(), bad_.load(), busy_.load()};
}

}  // namespace frogrank
