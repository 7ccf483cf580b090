#pragma once
// Recordings waiting for a replay thread, taken in turn by client so that each client gets a bounded share
// of the replay threads' time: the next job comes from the waiting client that has used the least replay
// time, and no client holds more than `perClient` jobs (waiting or playing) nor the whole queue. A client
// that comes (back) without jobs starts where the turns have reached, not with credit for its pause, so it
// goes after the single jobs already waiting and before the backlog of a client that has used more. Not
// thread-safe: the pool calls it under its own lock.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace frogrank {

template <class Job>
class FairQueue {
public:
    FairQueue(size_t capacity, size_t perClient) : capacity_(capacity), perClient_(perClient) {}

    enum class Admit { queued, full, clientFull };
    Admit push(const std::string& client, Job job) {
        if (waiting_ >= capacity_) return Admit::full;
        auto [it, fresh] = clients_.try_emplace(client);
        Client& c = it->second;
        if (fresh) c.settled = reached_;
        if (perClient_ && c.jobs.size() + c.playing >= perClient_) return Admit::clientFull;
        c.jobs.push_back({nextSerial_++, std::move(job)});
        ++waiting_;
        return Admit::queued;
    }

    // The next job, from the waiting client that has used the least time, charged `estimate` microseconds
    // until finished() says what it really took.
    std::optional<std::pair<std::string, Job>> pop(int64_t estimate) {
        Client* best = nullptr;
        const std::string* name = nullptr;
        // Ties go to the client with fewer playing, then to the job that came first.
        auto rank = [](const Client& c) { return std::tuple(c.used(), c.playing, c.jobs.front().first); };
        for (auto& [client, c] : clients_)
            if (!c.jobs.empty() && (!best || rank(c) < rank(*best))) best = &c, name = &client;
        if (!best) return std::nullopt;
        reached_ = std::max(reached_, best->used());
        std::pair<std::string, Job> out{*name, std::move(best->jobs.front().second)};
        best->jobs.pop_front();
        best->inFlight += estimate;
        ++best->playing;
        --waiting_;
        return out;
    }

    // A job popped for `client` is done after `micros` of replay time (`estimate` was charged for it).
    void finished(const std::string& client, int64_t estimate, int64_t micros) {
        auto it = clients_.find(client);
        if (it == clients_.end()) return;
        it->second.inFlight -= estimate;
        it->second.settled += micros;
        if (--it->second.playing == 0 && it->second.jobs.empty()) clients_.erase(it);
    }

    // Takes out the waiting jobs for which `take(job)` holds (every one when the pool stops).
    template <class Take>
    std::vector<Job> takeIf(Take take) {
        std::vector<Job> out;
        for (auto it = clients_.begin(); it != clients_.end();) {
            auto& jobs = it->second.jobs;
            for (auto job = jobs.begin(); job != jobs.end();) {
                if (!take(job->second)) {
                    ++job;
                    continue;
                }
                out.push_back(std::move(job->second));
                job = jobs.erase(job);
                --waiting_;
            }
            it = it->second.playing || !jobs.empty() ? std::next(it) : clients_.erase(it);
        }
        return out;
    }

    size_t waiting() const { return waiting_; }

    // Waiting jobs that would go before one more of `client`'s: its own, and those of clients that have used
    // no more time.
    size_t ahead(const std::string& client) const {
        auto it = clients_.find(client);
        int64_t mine = it == clients_.end() ? reached_ : it->second.used();
        size_t n = 0;
        for (const auto& [name, c] : clients_)
            if (name == client || c.used() <= mine) n += c.jobs.size();
        return n;
    }

private:
    struct Client {
        std::deque<std::pair<uint64_t, Job>> jobs;  // with the order they came in
        size_t playing = 0;
        int64_t settled = 0;   // replay time used, in microseconds, on the scale the present clients share
        int64_t inFlight = 0;  // what the jobs playing are guessed to cost until they finish
        int64_t used() const { return settled + inFlight; }
    };

    const size_t capacity_, perClient_;
    std::unordered_map<std::string, Client> clients_;  // those with jobs waiting or playing
    size_t waiting_ = 0;
    uint64_t nextSerial_ = 0;
    int64_t reached_ = 0;  // the time used by the client whose job was taken last, before it was charged
};

}  // namespace frogrank
