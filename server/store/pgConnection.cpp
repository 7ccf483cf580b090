/*
 * Drives libpq without blocking, so that waiting happens in poll() and ends at the caller's
 * deadline. open() steps the handshake by hand and then switches the connection to nonblocking
 * mode, which run() relies on to flush, wait and read in turns. A transport failure or a missed
 * deadline in run() sets broken_, and from then on usable() is false; an error of the statement
 * alone leaves the connection fit for the next call.
 */
#include "store/pgConnection.h"

#include "log.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace frogrank::pg {

void ResultDeleter::operator()(pg_result* r) const { PQclear(r); }

namespace {

// Milliseconds left for poll(); -1 waits without limit.
int millisLeft(Deadline deadline) {
    if (deadline == noDeadline) return -1;
    // Rounding up turns 0.3 ms left into 1, where rounding down would give 0 and end the wait
    // early. The cap keeps a distant deadline within int; a past one gives 0, which polls once
    // without waiting.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<int64_t>(left, 1 << 30)) : 0;
}

bool waitFor(int socket, bool readable, bool writable, Deadline deadline) {
    if (socket < 0) return false;
    pollfd p{socket, static_cast<short>((readable ? POLLIN : 0) | (writable ? POLLOUT : 0)), 0};
    // A signal restarts the wait with the time left worked out anew. Error and hangup events also
    // count as ready, so the next libpq call is what reports them.
    for (;;) {
        int n = poll(&p, 1, millisLeft(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::string& conninfo, Deadline deadline, std::string& error) {
    // The setting comes last, so whatever it names wins over these.
    const char* keys[] = {"connect_timeout",  "options",
                          "application_name", "keepalives",
                          "keepalives_idle",  "keepalives_interval",
                          "keepalives_count", "tcp_user_timeout",
                          "dbname",           nullptr};
    const char* values[] = {
        "5", "-c statement_timeout=10000", "frog-rank", "1", "30", "10", "3", "10000", conninfo.c_str(), nullptr};
    // The last argument makes libpq expand the dbname value as a whole connection string or URI.
    pg_conn* conn = PQconnectStartParams(keys, values, 1);
    if (!conn) {
        error = "out of memory";
        return nullptr;
    }
    // Ownership passes here, so each early return below closes the half-open connection.
    std::unique_ptr<Connection> c(new Connection(conn));
    auto state = PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED) {
            error = PQerrorMessage(conn);
            return nullptr;
        }
        // The socket is asked for on each pass because libpq may switch to another one while it
        // tries further addresses.
        if (!waitFor(PQsocket(conn), state == PGRES_POLLING_READING, state == PGRES_POLLING_WRITING, deadline)) {
            error = "no answer from the database in time";
            return nullptr;
        }
        state = PQconnectPoll(conn);
    }
    if (PQsetnonblocking(conn, 1) != 0) {
        error = PQerrorMessage(conn);
        return nullptr;
    }
    return c;
}

Connection::~Connection() { PQfinish(conn_); }

bool Connection::usable() const { return !broken_ && PQstatus(conn_) == CONNECTION_OK; }

int Connection::socket() const { return PQsocket(conn_); }

pg_cancel* Connection::cancelHandle() const { return PQgetCancel(conn_); }

bool Connection::wait(bool writable, Deadline deadline) const { return waitFor(socket(), true, writable, deadline); }

Result Connection::run(const std::string& sql, const std::vector<std::string>& params, Deadline deadline,
                       const char* what) {
    // Anything but an error the statement itself got leaves the connection in
    // a state nobody should send on again.
    auto fail = [&](const char* message) {
        broken_ = true;
        logEvent("error", "postgres_query", {{"query", what}, {"message", message}});
        return Result();
    };
    if (!usable()) {
        logEvent("error", "postgres_query", {{"query", what}, {"message", "connection lost"}});
        return Result();
    }
    int sent;
    if (params.empty()) {
        sent = PQsendQuery(conn_, sql.c_str());
    } else {
        // These pointers borrow from params, which outlives the send. An empty string arrives as
        // empty text, not as NULL.
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const auto& p : params) values.push_back(p.c_str());
        // No parameter types are given, so the server infers them; that is why the SQL of the
        // callers casts numbers with ::bigint or ::integer.
        sent = PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                 nullptr, 0);
    }
    if (!sent) return fail(PQerrorMessage(conn_));

    // Several statements give several results: keep the first failure, or the last one.
    Result kept;
    bool failed = false;
    for (;;) {
        int flushed = PQflush(conn_);
        if (flushed < 0) return fail(PQerrorMessage(conn_));
        if (flushed == 0 && !PQisBusy(conn_)) {
            // Results must be read until the null one, or libpq refuses the next command on this
            // connection.
            pg_result* r = PQgetResult(conn_);
            if (!r) break;
            auto status = PQresultStatus(r);
            bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
            if (!failed) kept.reset(r);
            else PQclear(r);
            failed = failed || !ok;
            continue;
        }
        // Reading is waited for even while output is pending: a server blocked on sending its
        // replies would otherwise never take the rest of the query.
        if (!wait(flushed == 1, deadline)) {
            timedOut_ = true;
            return fail("no answer from the database in time");
        }
        if (!PQconsumeInput(conn_)) return fail(PQerrorMessage(conn_));
    }
    if (!kept) return fail(PQerrorMessage(conn_));  // not a single result: the connection went
    if (failed) {
        // broken_ stays false here, so a caller inside a transaction can still send ROLLBACK.
        logEvent("error", "postgres_query", {{"query", what}, {"message", PQresultErrorMessage(kept.get())}});
        return Result();
    }
    return kept;
}

// An empty statement comes back as PGRES_EMPTY_QUERY, which run() counts as success.
bool Connection::ping(Deadline deadline) { return run("", {}, deadline, "ping") != nullptr; }

// Passing the current time as the deadline makes poll() return at once, and the limit of four
// reads bounds the loop on a connection that keeps having input.
bool Connection::looksAlive() {
    if (!usable()) return false;
    // An idle connection has nothing to read unless the server said goodbye
    // (or sent a parameter change, which consuming takes care of).
    // A goodbye is a message and then the end of the stream: read until quiet.
    for (int k = 0; k < 4 && waitFor(socket(), true, false, Clock::now()); ++k)
        if (!PQconsumeInput(conn_)) return false;
    return PQstatus(conn_) == CONNECTION_OK;
}

}  // namespace frogrank::pg
