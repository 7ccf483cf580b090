#pragma once
// The ranking server's behaviour, without sockets: each request is a plain
// function from its body to a reply. Keeps both lists' reply bodies ready, so
// a read never waits for the database.

#include "limits/writeLimits.h"
#include "metrics.h"
#include "moderation/addressPrefix.h"
#include "rankList.h"
#include "readiness.h"
#include "store/store.h"
#include "tickets/ticketDesk.h"
#include "watchBody.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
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
    int retryAfter = 0;             // seconds, for a client turned away while busy; 0: none said
    std::string contentEncoding{};  // "gzip" when the body is packed so
};

// A board rebuilt from the store: the week starting `week`, or all time; with `verifiedOnly` only entries
// whose recording was played.
std::optional<RankList> buildList(Store& store, std::optional<int64_t> week, bool verifiedOnly = false);

class ReplayPool;
struct ReplayVerdict;

struct ServiceOptions {
    double writesPerMinute = 12;  // per address (IPv6: per /64)
    double writeBurst = 6;
    Metrics* metrics = nullptr;     // counts database calls and list use; none when null
    bool verifiedOnly = false;      // both lists show only replayed entries
    ReplayPool* replays = nullptr;  // none: recordings are not played and entries stay unverified
    Allowance perPrefix = {};       // writes per IPv4 /24 and IPv6 /48; none when its rate is 0
    // How long a write may wait for the database, from its arrival or, with a recording, its replay's end.
    std::chrono::milliseconds dbTimeout{2000};
    // Round tickets: without a desk that has keys none are dealt, and played rounds verify as before.
    const TicketDesk* tickets = nullptr;
    Allowance ticketsPerAddress = {30, 10};
    Allowance watchesPerAddress = {20, 10};
    // Entries scoring above it stay off the boards until an operator approves them; none: nothing is held.
    std::optional<int32_t> holdAbove{};
};

class Service {
public:
    // Microseconds since 1970, UTC.
    using Clock = std::function<int64_t()>;
    // Gets a reply once it is ready: at once, or later from another thread.
    using ReplyTo = std::function<void(Reply)>;
    // Runs a later step of a request on the threads that wait on the database.
    using ToDatabase = std::function<void(std::function<void()>)>;

    Service(Store& store, Clock clock, ServiceOptions options = {});
    // The store's watcher calls into the service: it stops first.
    ~Service();

    // Builds both lists from the store and follows changes made elsewhere.
    bool start();

    // A score write that arrived at `arrived`. Returns once it is checked: a refusal goes to `done` at once;
    // the database step goes to `toDatabase`, after the replay pool has played the recording when there is
    // one, so no thread waits for a replay. `done` gets the reply.
    void writeScore(std::string_view body, std::string_view addr, Deadline arrived, const ToDatabase& toDatabase,
                    ReplyTo done);
    // The same, waiting for the reply on the calling thread.
    Reply writeScore(std::string_view body, std::string_view addr);
    Reply readScores(std::string_view body);
    // A round ticket for the round about to start; 404 when tickets are off.
    Reply dealTicket(std::string_view body, std::string_view addr);
    // The recording of a row among the top of a board, to watch that round: the list, the row and the line
    // the board showed there (found again if the board has moved since). Only played rounds have one. Reads
    // the store unless the recording is cached; `gzip`: the client takes the body gzipped.
    Reply watchRecording(std::string_view body, std::string_view addr, bool gzip,
                         Deadline arrived = std::chrono::steady_clock::now());
    Reply levelEntry(std::string_view script, std::string_view rawQuery, std::string_view addr,
                     Deadline arrived = std::chrono::steady_clock::now());
    // Turns away the recordings still waiting and returns once those playing have handed on (the server stops).
    void drainReplays();
    // Liveness: the process runs and answers. No lock, no database.
    Reply alive() const;
    // Readiness from the last check and the last write; never waits on the database.
    Reply health() const;
    // Asks the database whether it answers; run about once a second, off the request path.
    void checkStore();

    PoolStats poolStats() const { return store_.poolStats(); }
    ReplayQueueStats replayQueue() const;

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

    struct PendingWrite;
    // The checks every write passes before anything waits: the rate, the form, the bans.
    std::optional<Reply> checkWrite(std::string_view body, std::string_view addr, int64_t now,
                                    std::optional<ScoreWrite>& write);
    // A played recording's verdict: marks the write verified or gives the refusal.
    std::optional<Reply> judgeRecording(ScoreWrite& write, const ReplayVerdict& verdict, int64_t arrived, Deadline by);
    // Whether a played round's ticket holds: empty, or the refusal.
    std::optional<Reply> judgeTicket(ScoreWrite& write, const ReplayVerdict& verdict, int64_t arrived, Deadline by);
    // A ticket's refusal, counted; nothing for an empty reason.
    std::optional<Reply> ticketRefusal(const std::string& why);
    std::shared_ptr<const WatchBody> cachedWatch(int64_t id);
    void keepWatch(int64_t id, std::shared_ptr<const WatchBody> body);
    Reply store(const ScoreWrite& write, int64_t at, std::string_view addr, Deadline by);

    Store& store_;
    Clock clock_;
    WriteLimits writeLimit_;
    WriteLimits ticketLimit_;
    WriteLimits watchLimit_;
    const TicketDesk* tickets_;
    std::optional<int32_t> holdAbove_;
    Readiness readiness_;
    Metrics ownMetrics_;  // counted and never shown, when no metrics are given
    Metrics& metrics_;
    bool verifiedOnly_;
    ReplayPool* replays_;
    std::chrono::milliseconds dbTimeout_;

    std::mutex listsMutex_;   // guards lists_ and duringReload_
    std::mutex reloadMutex_;  // one rebuild at a time
    Lists lists_;
    bool reloading_ = false;
    std::vector<Entry> duringReload_;
    std::atomic<std::shared_ptr<const Bodies>> bodies_;

    // The recordings asked for lately, by entry: a handful of top rows take nearly every watch.
    static constexpr size_t watchCacheSize = 32;
    std::mutex watchMutex_;
    std::map<int64_t, std::shared_ptr<const WatchBody>> watchCache_;
    std::list<int64_t> watchOrder_;  // oldest first
};

}  // namespace frogrank
