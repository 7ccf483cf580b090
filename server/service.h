#pragma once
// The ranking server's behaviour, without sockets: each request is a plain
// function from its body to a reply. Keeps both lists' reply bodies ready, so
// a read never waits for the database.

#include "metrics.h"
#include "moderation/addressPrefix.h"
#include "rankList.h"
#include "readiness.h"
#include "store/store.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace frogrank {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
};

// The rate limit's key for an address: IPv6 addresses share one per /64 (one
// customer's network, where each device may pick many addresses); an
// IPv4-mapped IPv6 address counts as its IPv4 address.
std::string rateKey(std::string_view addr);

// Writes allowed per address: a bucket of `burst` tokens refilled at
// `perMinute`, counted in this process only. A rate of 0 or less lets
// everything through.
class RateLimiter {
public:
    RateLimiter(double perMinute, double burst) : perMinute_(perMinute), burst_(burst) {}
    bool allow(std::string_view addr, int64_t now);

private:
    struct Bucket {
        double tokens;
        int64_t last;
    };
    double perMinute_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// A board rebuilt from the store: the week starting `week`, or all time; with `verifiedOnly` only entries
// whose recording was played.
std::optional<RankList> buildList(Store& store, std::optional<int64_t> week, bool verifiedOnly = false);

class ReplayPool;

struct ServiceOptions {
    double writesPerMinute = 12;  // per address
    double writeBurst = 6;
    Metrics* metrics = nullptr;     // counts database calls and list use; none when null
    bool verifiedOnly = false;      // both lists show only replayed entries
    ReplayPool* replays = nullptr;  // none: recordings are not played and entries stay unverified
};

class Service {
public:
    // Microseconds since 1970, UTC.
    using Clock = std::function<int64_t()>;

    Service(Store& store, Clock clock, ServiceOptions options = {});
    // The store's watcher calls into the service: it stops first.
    ~Service();

    // Builds both lists from the store and follows changes made elsewhere.
    bool start();

    Reply writeScore(std::string_view body, std::string_view addr);
    Reply readScores(std::string_view body);
    Reply levelEntry(std::string_view script, std::string_view rawQuery, std::string_view addr);
    // Liveness: the process runs and answers. No lock, no database.
    Reply alive() const;
    // Readiness from the last check and the last write; never waits on the database.
    Reply health() const;
    // Asks the database whether it answers; run about once a second, off the request path.
    void checkStore();

    PoolStats poolStats() const { return store_.poolStats(); }

    // Rebuilds both lists from the store; false when the store fails.
    bool reload();

    // Takes in a change announced by the store.
    void apply(const StoreChange& change);

private:
    struct Bodies {
        int64_t weekStart = 0;
        std::string week;
        std::string allTime;
        size_t weekEntries = 0;
        size_t allTimeEntries = 0;
    };
    struct Lists {
        int64_t weekStart = 0;
        RankList week;
        RankList allTime;
        std::unordered_set<std::string> banned;
        std::vector<AddressPrefix> bannedAddrs;
    };

    bool reloadLocked();
    bool addressBannedLocked(std::string_view addr) const;
    void offerLocked(const Entry& entry);
    void publishLocked();

    // The recording, when one came and a pool plays them: marks the write verified or gives the refusal.
    std::optional<Reply> checkRecording(ScoreWrite& write);

    Store& store_;
    Clock clock_;
    RateLimiter writeLimit_;
    Readiness readiness_;
    Metrics ownMetrics_;  // counted and never shown, when no metrics are given
    Metrics& metrics_;
    bool verifiedOnly_;
    ReplayPool* replays_;

    std::mutex listsMutex_;   // guards lists_ and duringReload_
    std::mutex reloadMutex_;  // one rebuild at a time
    Lists lists_;
    bool reloading_ = false;
    std::vector<Entry> duringReload_;
    std::atomic<std::shared_ptr<const Bodies>> bodies_;
};

}  // namespace frogrank
