#pragma once
// A fixed number of PostgreSQL connections shared by the request threads.
// Waiting for one is bounded; a connection is checked when it is handed out,
// so one left over from before a database restart is replaced, not used.

#include "log.h"
#include "store/pgConnection.h"
#include "store/store.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace frogrank::pg {

class Pool {
public:
    Pool(std::string conninfo, size_t size);
    ~Pool();

    // Opens every connection now (the server should not start without its database).
    bool fill(Deadline deadline, std::string& error);

    // A connection borrowed for one call; empty when none was ready by the deadline.
    class Lease {
    public:
        Lease(Pool& pool, Deadline deadline) : pool_(pool), conn_(pool.acquire(deadline)) {}
        ~Lease() { pool_.release(std::move(conn_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        explicit operator bool() const { return conn_ != nullptr; }
        Connection* operator->() const { return conn_.get(); }

    private:
        Pool& pool_;
        std::unique_ptr<Connection> conn_;
    };

    // Connections idle since before now get a round trip before their next use
    // (the database may have restarted under them).
    void suspectIdle() { ++generation_; }

    PoolStats stats();

private:
    std::unique_ptr<Connection> acquire(Deadline deadline);
    void release(std::unique_ptr<Connection> conn);
    // Sends the cancel for a call that timed out without waiting for it.
    void cancelLater(const Connection& conn);

    const std::string conninfo_;
    const size_t size_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<Connection>> idle_;  // the most recently used last
    size_t open_ = 0;                                // idle, leased or connecting
    bool connecting_ = false;
    int waiting_ = 0;
    std::atomic<uint64_t> generation_{0};
    // A database that is down fails every request's connect at once: one line a second, with the count.
    ThrottledEvent connectFailures_{"error", "postgres_connect"};
    ThrottledEvent waitFailures_{"error", "postgres_pool_wait"};
    // Cancels still out; shared with the threads sending them, which may outlive the pool.
    std::shared_ptr<std::atomic<int>> cancelsOut_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace frogrank::pg
