#pragma once
// Process, folder and PostgreSQL helpers shared by the server's end-to-end tests and the fault tests.
#include <sys/types.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace frogtest {

#ifdef FROG_RANK_BINARY
// The frog-rank these tests start: the build's own, or the one FROG_RANK_BINARY names in the environment
// (to try the tests against another build).
inline std::string rankBinary() {
    const char* other = std::getenv("FROG_RANK_BINARY");
    return other && *other ? other : FROG_RANK_BINARY;
}
#endif

// A loopback port that was free a moment ago.
int freePort();

// Starts argv[0] with its output appended to logPath; the child's pid.
pid_t spawn(const std::vector<std::string>& argv, const std::string& logPath = "/dev/null");
// Waits up to `seconds` for the child to end by itself, then kills it (SIGKILL); waitpid's status.
int waitOrKill(pid_t pid, int seconds);
// Runs argv to completion; the exit code (-1 when it did not exit normally).
int runAndWait(const std::vector<std::string>& argv, const std::string& logPath = "/dev/null");

// What was wrong with the way a child ended, from waitpid's status and what it printed: a non-zero exit, a
// signal, or a sanitizer's report. Empty when it exited 0 and printed no report.
std::string badEnding(int waitStatus, const std::string& output);

// The bin folder of the newest installed PostgreSQL; empty when there is none.
std::string newestPostgresBin();

std::string readAll(const std::string& path);

// A TCP connection to 127.0.0.1:port that sends bytes exactly as given (no
// client tidies the request); closed when the object goes.
class Connection {
public:
    // From `source` (a loopback address such as 127.0.0.2) when given.
    explicit Connection(int port, const std::string& source = "");
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // Something came (or the server closed) within `millis`.
    bool readable(int millis);
    // Everything until the server closes, or what came within `seconds`.
    std::string receiveAll(int seconds = 5);

private:
    int fd_ = -1;
};

// Sends one request on a fresh connection and returns the whole reply.
std::string rawExchange(int port, const std::string& request);

// A throwaway PostgreSQL cluster in a folder of its own, run as the postgres user on 127.0.0.1;
// stopped at once when the object goes.
class PgServer {
public:
    // Empty when this machine can run one; otherwise why not ("... needs root" when only root is missing).
    static std::string unavailableReason();
    // Makes a cluster in dir/pg (dir is handed to the postgres user) and starts it.
    explicit PgServer(const std::string& dir);
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    bool ok() const { return ok_; }
    // What its set-up and server logs say, for a failure message.
    std::string logs() const;
    std::string url(const std::string& database = "postgres") const;
    // pg_ctl stop -m immediate: connections drop at once, as in a crash.
    bool stopNow();
    bool start();
    // SIGSTOP to the postmaster and every process it started: the database hangs
    // with its sockets open, as on a stuck host. thaw() sends SIGCONT to them.
    bool freeze();
    void thaw();

private:
    // Runs pg_ctl on this cluster as the postgres user; true when it succeeds.
    bool pgCtl(std::vector<std::string> args, const std::string& log = "/dev/null");

    std::string bin_, dir_;
    std::vector<pid_t> frozen_;
    int port_ = 0;
    bool ok_ = false, running_ = false;
};

}  // namespace frogtest
