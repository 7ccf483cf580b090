#include "replayPool.h"

#include "log.h"
#include "unpack.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace frogrank {
namespace {
constexpr size_t kFirstRecordingSets = 3;
}  // namespace

ReplayVerdict judgeReplay(const replay::Outcome& o, int32_t score, int32_t jumps) {
    ReplayVerdict v;
    if (!o.error.empty()) {
        v.reason = o.error;
        return v;
    }
    char seed[40];
    std::snprintf(seed, sizeof seed, "%016" PRIx64 "%016" PRIx64, o.seed[0], o.seed[1]);
    v.seed = seed;
    if (!o.uploadOffered) v.reason = "recording ends where the game offers no upload";
    else if (o.score != score) v.reason = "recording plays to another score";
    else if (o.landings != jumps) v.reason = "recording lands another number of times";
    else v.kind = ReplayVerdict::Kind::verified;
    v.detail = "played " + std::to_string(o.score) + " with " + std::to_string(o.landings) + " landings in " +
               std::to_string(o.frames) + " frames; claimed " + std::to_string(score) + " with " +
               std::to_string(jumps);
    return v;
}

ReplayPool::ReplayPool(Options options)
    : options_(std::move(options)), sets_(options_.contentDir, options_.contentSets, options_.rescanSets) {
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
    // Each thread keeps its own game for each content set it has played: class-wide values are per thread.
    std::map<std::string, std::unique_ptr<replay::Replayer>> replayers;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        replay::Outcome outcome;
        ReplayVerdict v = play(replayers, *job, outcome);
        if (v.kind == ReplayVerdict::Kind::verified) ++verified_;
        else if (v.kind == ReplayVerdict::Kind::unknownBuild) ++unknownBuild_;
        else if (outcome.error.empty()) ++mismatched_;
        else ++bad_;
        if (v.kind == ReplayVerdict::Kind::refused) {
            std::string at = outcome.divergence ? std::to_string(outcome.divergence->frame) : std::string();
            logEvent("info", "replay_refused",
                     {{"reason", v.reason}, {"detail", v.detail}, {"frames", outcome.frames}, {"diverged_at", at}});
        }
        job->done.set_value(std::move(v));
    }
}

ReplayVerdict ReplayPool::play(std::map<std::string, std::unique_ptr<replay::Replayer>>& replayers, const Job& job,
                               replay::Outcome& outcome) {
    replay::Unpacked u = replay::unpackField(job.field, options_.limits);
    if (!u.error.empty()) {
        outcome.error = u.error;
        return judgeReplay(outcome, job.score, job.jumps);
    }
    replay::Named named = replay::namedIn(u.raw);
    // The first recordings name no content: they were made by builds with this server's own.
    std::optional<std::string> dir = named.error.empty() && !named.content.empty() ? sets_.find(named.content)
                                                                                   : sets_.own();
    if (!dir) {
        logEvent("info", "replay_unknown_build", {{"content", named.content}, {"build", named.build}});
        ReplayVerdict v{ReplayVerdict::Kind::unknownBuild, "unknown build", "content " + named.content, {}};
        char seed[40];
        std::snprintf(seed, sizeof seed, "%016" PRIx64 "%016" PRIx64, named.seed[0], named.seed[1]);
        v.seed = seed;
        return v;
    }
    auto playWith = [&](const std::string& folder) {
        auto& replayer = replayers[folder];
        if (!replayer) replayer = std::make_unique<replay::Replayer>(folder);
        outcome = replayer->playRaw(u.raw, options_.limits);
        return judgeReplay(outcome, job.score, job.jumps);
    };
    ReplayVerdict v = playWith(*dir);
    if (v.kind == ReplayVerdict::Kind::verified || !named.content.empty() || !named.error.empty()) return v;
    // A first recording that does not play to its claim with this build's content may have been made with
    // an older build's: it verifies if one of the kept sets plays it there. A few sets at most, the last
    // by name first (deploys name them by date), so a refused one costs a few replays, not one per set.
    std::vector<std::string> others;
    for (const auto& [identity, folder] : sets_.held())
        if (folder != *dir) others.push_back(folder);
    std::sort(others.rbegin(), others.rend());
    if (others.size() > kFirstRecordingSets) others.resize(kFirstRecordingSets);
    for (const auto& folder : others) {
        replay::Outcome other;
        std::swap(other, outcome);
        ReplayVerdict w = playWith(folder);
        if (w.kind == ReplayVerdict::Kind::verified) return w;
        std::swap(other, outcome);
    }
    return v;
}

ReplayPool::Counts ReplayPool::counts() const {
    return Counts{verified_.load(), mismatched_.load(), bad_.load(), busy_.load(), unknownBuild_.load()};
}

}  // namespace frogrank
