#pragma once
// Loopback helpers for the end-to-end tests: temporary folders, free ports,
// a throwaway PostgreSQL cluster and the real frog-rank process.

#include <sys/types.h>

#include <csignal>

#include <memory>
#include <string>
#include <vector>

#include "processes.h"

namespace frogtest {

// A PostgreSQL cluster of its own, run as the postgres user on 127.0.0.1 and
// stopped when the test program ends.
class PgCluster {
public:
    // Nullptr with `why` set when this machine cannot run one (not root, no PostgreSQL).
    static PgCluster* shared(std::string& why);
    // A new empty database; returns its connection URL.
    std::string createDatabase();

private:
    PgCluster() = default;
    // The folder outlives the server in it: members go in reverse order.
    TempDir dir_{"frog-rank-pg"};
    std::unique_ptr<PgServer> server_;
    int databases_ = 0;
};

// frog-rank started on a free loopback port, logs kept in `logPath`. Stopped with SIGTERM when the object goes,
// and a test fails when it then ends badly.
class ServerProcess {
public:
    ServerProcess(std::vector<std::string> args, const std::string& workDir);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool ready() const { return port_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Sends `signal` (SIGTERM unless told) and waits; what was wrong with how it ended (badEnding), empty when
    // it exited 0 with no sanitizer report.
    std::string stop(int signal = SIGTERM);
    // SIGKILL and wait: no chance to clean up.
    void kill9();
    std::string log() const;

private:
    pid_t pid_ = -1;
    int port_ = -1;
    std::string logPath_;
};

// Runs frog-rank with an operator command; returns the exit code, output in `out`.
int runCommand(const std::vector<std::string>& args, std::string& out);

}  // namespace frogtest
