#include "replayPool.h"

#include "log.h"
#include "replay/unpack.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <future>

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
    v.ticket = o.ticket;
    v.afterTicket = o.afterTicket;
    v.taps = TapTiming{o.taps.jumps, o.taps.medianMs, o.taps.spreadMs, o.taps.fastRun};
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
    : options_(std::move(options)), sets_(options_.contentDir, options_.contentSets, options_.rescanSets),
      queue_(options_.queue, options_.perClient) {
    if (options_.threads == 0) options_.threads = 1;
    for (size_t i = 0; i < options_.threads; ++i) threads_.emplace_back([this] { work(); });
    sweeper_ = std::thread([this] { sweep(); });
}

ReplayPool::~ReplayPool() {
    drain();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    sweepWake_.notify_all();
    for (auto& t : threads_) t.join();
    sweeper_.join();
}

bool ReplayPool::submit(ReplayRequest request, Done done) {
    {
        std::lock_guard lock(mutex_);
        std::string client = request.client;
        auto maxWait = std::chrono::duration_cast<std::chrono::microseconds>(options_.maxWait).count();
        if (draining_ || expectedWaitMicros(&client) > maxWait ||
            queue_.push(client, Job{std::move(request), std::move(done), std::chrono::steady_clock::now()}) !=
                FairQueue<Job>::Admit::queued) {
            ++busy_;
            return false;
        }
    }
    wake_.notify_one();
    return true;
}

ReplayVerdict ReplayPool::verify(std::string field, int32_t score, int32_t jumps) {
    auto result = std::make_shared<std::promise<ReplayVerdict>>();
    auto verdict = result->get_future();
    if (!submit(ReplayRequest{std::move(field), score, jumps, {}},
                [result](ReplayVerdict v) { result->set_value(std::move(v)); }))
        return ReplayVerdict{ReplayVerdict::Kind::busy, "replays queue full", {}, {}};
    return verdict.get();
}

size_t ReplayPool::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.waiting();
}

size_t ReplayPool::playing() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

int64_t ReplayPool::expectedWaitMicros(const std::string* client) const {
    // Every thread busy and the queue ahead of it: each recording waits its share of the threads' time. The
    // queue is fair, not first come first served: a client that has used much waits behind those who have not.
    size_t ahead = (client ? queue_.ahead(*client) : queue_.waiting()) + playing_;
    if (ahead < options_.threads) return 0;
    return static_cast<int64_t>(ahead + 1 - options_.threads) * meanMicros_ / static_cast<int64_t>(options_.threads);
}

int ReplayPool::retryAfterSeconds() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::clamp<int64_t>((expectedWaitMicros() + 999'999) / 1'000'000, 1, 60));
}

void ReplayPool::drain() {
    std::vector<Job> turnedAway;
    {
        std::unique_lock lock(mutex_);
        draining_ = true;
        turnedAway = queue_.takeIf([](const Job&) { return true; });
    }
    for (auto& job : turnedAway) {
        ++busy_;
        job.done(ReplayVerdict{ReplayVerdict::Kind::busy, "replays queue full", {}, {}});
    }
    turnedAway.clear();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return playing_ == 0 && sweeping_ == 0; });
}

void ReplayPool::sweep() {
    for (;;) {
        std::vector<Job> late;
        {
            std::unique_lock lock(mutex_);
            sweepWake_.wait_for(lock, options_.maxWait / 4, [&] { return stopping_; });
            if (stopping_) return;
            auto due = std::chrono::steady_clock::now() - options_.maxWait;
            late = queue_.takeIf([&](const Job& job) { return job.queued < due; });
            sweeping_ = late.size();
        }
        if (late.empty()) continue;
        for (auto& job : late) {
            ++busy_;
            job.done(ReplayVerdict{ReplayVerdict::Kind::busy, "replays queue full", {}, {}});
        }
        late.clear();
        {
            std::lock_guard lock(mutex_);
            sweeping_ = 0;
        }
        idle_.notify_all();
    }
}

void ReplayPool::work() {
    // Reads are answered from memory on the network threads; a replay must not take their cores, so its
    // thread runs at a lower priority (Linux gives each thread its own nice value).
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), options_.nice);
    // Each thread keeps its own game for each content set it has played: class-wide values are per thread.
    std::map<std::string, std::unique_ptr<replay::Replayer>> replayers;
    for (;;) {
        std::optional<std::pair<std::string, Job>> next;
        int64_t charged = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || queue_.waiting() > 0; });
            charged = meanMicros_;
            next = queue_.pop(charged);
            if (!next) return;
            ++playing_;
        }
        auto began = std::chrono::steady_clock::now();
        std::string client = std::move(next->first);
        int64_t took = 0;
        if (began - next->second.queued > options_.maxWait) {
            // Kept past its time (the threads were slower than they had been): its client has been waiting.
            ++busy_;
            next->second.done(ReplayVerdict{ReplayVerdict::Kind::busy, "replays queue full", {}, {}});
        } else {
            ReplayVerdict verdict = play(replayers, next->second.request);
            took =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count();
            next->second.done(std::move(verdict));
        }
        // The job goes before it counts as done: what its callback holds (a connection) must not outlive a
        // drain that has returned.
        next.reset();
        {
            std::lock_guard lock(mutex_);
            queue_.finished(client, charged, took);
            if (took > 0) meanMicros_ = (meanMicros_ * 7 + took) / 8;
            --playing_;
        }
        idle_.notify_all();
    }
}

ReplayVerdict ReplayPool::play(std::map<std::string, std::unique_ptr<replay::Replayer>>& replayers,
                               const ReplayRequest& request) {
    replay::Outcome outcome;
    ReplayVerdict v = playWithItsContent(replayers, request, outcome);
    if (v.kind == ReplayVerdict::Kind::verified) ++verified_;
    else if (v.kind == ReplayVerdict::Kind::unknownBuild) ++unknownBuild_;
    else if (outcome.error.empty()) ++mismatched_;
    else ++bad_;
    std::string at = outcome.divergence ? std::to_string(outcome.divergence->frame) : std::string();
    if (v.kind == ReplayVerdict::Kind::refused)
        logEvent("info", "replay_refused",
                 {{"reason", v.reason}, {"detail", v.detail}, {"frames", outcome.frames}, {"diverged_at", at}});
    else if (outcome.divergence)
        // The same outcome through other states: another build placed something differently, or the
        // game is not as deterministic as it should be. Worth a look, not a refusal.
        logEvent("info", "replay_diverged", {{"detail", v.detail}, {"diverged_at", at}});
    return v;
}

ReplayVerdict ReplayPool::playWithItsContent(std::map<std::string, std::unique_ptr<replay::Replayer>>& replayers,
                                             const ReplayRequest& request, replay::Outcome& outcome) {
    replay::Unpacked u = replay::unpackField(request.field, options_.limits);
    if (!u.error.empty()) {
        outcome.error = u.error;
        return judgeReplay(outcome, request.score, request.jumps);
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
        return judgeReplay(outcome, request.score, request.jumps);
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
