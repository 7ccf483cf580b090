#pragma once
// Counters an operator scrapes at /metrics, written in the Prometheus text
// format. Counting is a relaxed atomic add, so it costs the request path no
// lock; only refusal reasons (a fixed set of texts: refusalLabel) go through a mutex.
// Does not serve itself: the router answers /metrics on the metrics port.

#include "store/store.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace frogrank {

// The replay pool now: recordings waiting for a thread, and those playing.
struct ReplayQueueStats {
    size_t waiting = 0;
    size_t playing = 0;
};

enum class Route : uint8_t { write, read, level, ticket, watch, health, metrics, staticFile, other };
enum class DatabaseCall : uint8_t { add, levelAdd, check, rebuild };
// What became of an upload's recording.
// ticketRefused: its ticket was not one of ours, too old, used or too young for the time played; unticketed:
// played, and stored unverified for want of a ticket.
enum class ReplayResult : uint8_t { verified, mismatched, bad, reused, busy, unknownBuild, ticketRefused, unticketed };

// The label a refusal's one-line reason counts under: one of a fixed set of the server's own texts.
std::string_view refusalLabel(std::string_view reason);

class Metrics {
public:
    void request(Route route, int status, int64_t micros);
    void refusal(std::string_view reason);
    void databaseCall(DatabaseCall call, int64_t micros);
    void replay(ReplayResult r) { replays_[static_cast<size_t>(r)].fetch_add(1, std::memory_order_relaxed); }
    void listCacheHit() { listCacheHits_.fetch_add(1, std::memory_order_relaxed); }
    void listRebuild() { listRebuilds_.fetch_add(1, std::memory_order_relaxed); }
    void listBodyUpdate() { listBodyUpdates_.fetch_add(1, std::memory_order_relaxed); }
    void connectionOpened() { connections_.fetch_add(1, std::memory_order_relaxed); }
    void connectionClosed() { connections_.fetch_sub(1, std::memory_order_relaxed); }
    size_t openConnections() const { return connections_.load(std::memory_order_relaxed); }

    std::string render(const PoolStats& pool, const ReplayQueueStats& replays = {}) const;

    // Upper bounds of the latency buckets, in microseconds.
    static constexpr std::array<int64_t, 15> bucketMicros{100,    250,    500,     1000,    2500,
                                                          5000,   10000,  25000,   50000,   100000,
                                                          250000, 500000, 1000000, 2500000, 5000000};

private:
    struct Histogram {
        std::array<std::atomic<uint64_t>, bucketMicros.size() + 1> buckets{};  // the last: above every bound
        std::atomic<uint64_t> sumMicros{0};
        void add(int64_t micros);
    };
    // The statuses the server sends; anything else counts as "other".
    static constexpr std::array<int, 15> statuses{200, 304, 400, 403, 404, 405, 408, 413,
                                                  415, 422, 429, 431, 500, 503, 0};
    static constexpr size_t routes = 9;
    static constexpr size_t calls = 4;

    std::array<std::array<std::atomic<uint64_t>, statuses.size()>, routes> requests_{};
    std::array<Histogram, routes> latency_{};
    std::array<Histogram, calls> database_{};
    std::atomic<uint64_t> listCacheHits_{0}, listRebuilds_{0}, listBodyUpdates_{0};
    std::array<std::atomic<uint64_t>, 8> replays_{};
    std::atomic<size_t> connections_{0};
    mutable std::mutex refusalsMutex_;
    std::map<std::string, uint64_t, std::less<>> refusals_;
};

}  // namespace frogrank
