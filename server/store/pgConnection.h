#pragma once
// One PostgreSQL connection whose every call gives up at a deadline. A
// database that stops answering (frozen, or its host gone) costs a request a
// bounded wait, never a hang: the statement_timeout setting cannot help then,
// because it is the server that would have to fire it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace frogrank::pg {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;
constexpr Deadline noDeadline = Deadline::max();

struct ResultDeleter {
    void operator()(pg_result* r) const;
};
using Result = std::unique_ptr<pg_result, ResultDeleter>;

class Connection {
public:
    // Connects, giving up at `deadline`; nullptr and `error` set on failure.
    static std::unique_ptr<Connection> open(const std::string& conninfo, Deadline deadline, std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement, every parameter as text. Without parameters it goes
    // through the simple protocol, so `sql` may hold several statements. An
    // error or a missed deadline is logged as `what` and gives nullptr; after
    // a missed deadline the connection is no longer usable.
    Result run(const std::string& sql, const std::vector<std::string>& params, Deadline deadline, const char* what);

    // A round trip that does nothing: the connection still reaches a live server.
    bool ping(Deadline deadline);

    // Nothing seen from the server says the connection is gone (no round trip:
    // a server that went down closed its end, and that shows at once).
    bool looksAlive();

    // False once the connection broke or a call missed its deadline.
    bool usable() const;
    bool timedOut() const { return timedOut_; }

    // What a cancel request for the running statement needs (for a call that timed out).
    pg_cancel* cancelHandle() const;

    int socket() const;
    pg_conn* raw() const { return conn_; }

    // Bookkeeping for the pool.
    Clock::time_point idleSince;
    uint64_t generation = 0;

private:
    explicit Connection(pg_conn* conn) : conn_(conn) {}
    // Waits until the socket is readable (or writable too, when asked); false at the deadline.
    bool wait(bool writable, Deadline deadline) const;

    pg_conn* conn_;
    bool timedOut_ = false;
    bool broken_ = false;
};

}  // namespace frogrank::pg
