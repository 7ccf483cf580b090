#include "store/pgPool.h"

#include "log.h"

#include <libpq-fe.h>

#include <thread>

namespace frogrank::pg {
namespace {

// A connection unused for longer than this may have lost its server unnoticed
// (a host gone without closing anything): one round trip before reuse.
constexpr auto idleCheckAfter = std::chrono::seconds(2);
// Cancels in flight at once; beyond it a timed-out call is only dropped. A
// cancel to a frozen server waits for it, so they must not pile up.
constexpr int maxCancelsOut = 4;

}  // namespace

Pool::Pool(std::string conninfo, size_t size) : conninfo_(std::move(conninfo)), size_(std::max<size_t>(size, 1)) {}

Pool::~Pool() = default;

bool Pool::fill(Deadline deadline, std::string& error) {
    std::lock_guard lock(mutex_);
    while (open_ < size_) {
        auto conn = Connection::open(conninfo_, deadline, error);
        if (!conn) return false;
        conn->idleSince = Clock::now();
        idle_.push_back(std::move(conn));
        ++open_;
    }
    return true;
}

PoolStats Pool::stats() {
    std::lock_guard lock(mutex_);
    return PoolStats{static_cast<int>(open_ - idle_.size()), waiting_};
}

std::unique_ptr<Connection> Pool::acquire(Deadline deadline) {
    for (;;) {
        std::unique_ptr<Connection> conn;
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            // One connect at a time: against a database that hangs, each
            // attempt waits out its deadline, and a crowd of them would only
            // pile up in its listen queue for it to work through once it is back.
            auto available = [&] { return !idle_.empty() || (open_ < size_ && !connecting_); };
            bool ready = true;
            if (deadline == noDeadline) free_.wait(lock, available);
            else ready = free_.wait_until(lock, deadline, available) && Clock::now() < deadline;
            --waiting_;
            if (!ready) {
                waitFailures_.note("no connection free in time");
                return nullptr;
            }
            if (!idle_.empty()) {
                conn = std::move(idle_.back());
                idle_.pop_back();
            } else {
                ++open_;  // a slot left by a dropped connection: reconnect below
                connecting_ = true;
            }
        }
        if (conn) {
            bool fresh = conn->generation == generation_ && Clock::now() - conn->idleSince < idleCheckAfter;
            if (conn->looksAlive() && (fresh || conn->ping(deadline))) return conn;
            logEvent("warn", "postgres_connection_replaced");
            // A connection gone stale: the others idle beside it probably are too.
            suspectIdle();
            conn.reset();
            std::lock_guard lock(mutex_);
            --open_;
            free_.notify_all();
            continue;  // the next idle one, or a new connection
        }
        std::string error;
        conn = Connection::open(conninfo_, deadline, error);
        {
            std::lock_guard lock(mutex_);
            connecting_ = false;
            if (!conn) --open_;
            free_.notify_all();
        }
        if (!conn) {
            connectFailures_.note(error);
            return nullptr;
        }
        conn->generation = generation_;
        return conn;
    }
}

void Pool::release(std::unique_ptr<Connection> conn) {
    if (!conn) return;
    if (!conn->usable()) {
        if (conn->timedOut()) cancelLater(*conn);
        else suspectIdle();  // the connection broke: its server may have restarted
        conn.reset();
        std::lock_guard lock(mutex_);
        --open_;
        free_.notify_one();
        return;
    }
    conn->idleSince = Clock::now();
    conn->generation = generation_;
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(conn));
    free_.notify_one();
}

void Pool::cancelLater(const Connection& conn) {
    if (++*cancelsOut_ > maxCancelsOut) {
        --*cancelsOut_;
        return;
    }
    pg_cancel* cancel = conn.cancelHandle();
    if (!cancel) {
        --*cancelsOut_;
        return;
    }
    std::thread([cancel, out = cancelsOut_] {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
        --*out;
    }).detach();
}

}  // namespace frogrank::pg
