#pragma once
// frog-rank on a fixed loopback port, for the fault tests to kill and restart (the PostgreSQL
// cluster they stop and start again under load is frogtest::PgServer).
#include <sys/types.h>

#include <string>
#include <vector>

#include "processes.h"

namespace robust {

// frog-rank listening on 127.0.0.1:port; start() again after kill9() comes back on the same port. Stopped with
// SIGTERM when the object goes, and the test fails when it then ends badly (frogtest::badEnding).
class RankServer {
public:
    // `extra` flags go after the usual ones; `launcher` runs in front of the program (prlimit ... --).
    RankServer(std::string db, int port, std::string logPath, std::vector<std::string> extra = {},
               std::vector<std::string> launcher = {});
    ~RankServer();
    RankServer(const RankServer&) = delete;
    RankServer& operator=(const RankServer&) = delete;

    // Starts it and waits (up to ten seconds) until it answers its health check.
    bool start();
    void kill9();
    // SIGTERM and wait: what was wrong with how it ended, empty when it exited 0 with no sanitizer report.
    std::string stop();
    // True while the process is running (it has not crashed or exited).
    bool alive();
    int port() const { return port_; }

private:
    std::string db_;
    int port_;
    std::string log_;
    std::vector<std::string> extra_, launcher_;
    pid_t pid_ = -1;
};

}  // namespace robust
