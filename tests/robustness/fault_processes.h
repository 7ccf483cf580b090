#pragma once
// Processes the fault tests start, kill and restart: frog-rank on a fixed loopback port, and a
// PostgreSQL cluster of its own that can be stopped and started again under load.
#include <sys/types.h>

#include <string>
#include <vector>

#include "processes.h"

namespace robust {

// frog-rank listening on 127.0.0.1:port; start() again after kill9() comes back on the same port.
class RankServer {
public:
    RankServer(std::string db, int port, std::string logPath);
    ~RankServer();
    RankServer(const RankServer&) = delete;
    RankServer& operator=(const RankServer&) = delete;

    // Starts it and waits (up to ten seconds) until it answers its health check.
    bool start();
    void kill9();
    // True while the process is running (it has not crashed or exited).
    bool alive();
    int port() const { return port_; }

private:
    std::string db_;
    int port_;
    std::string log_;
    pid_t pid_ = -1;
};

// A throwaway PostgreSQL cluster run as the postgres user on 127.0.0.1.
class PgServer {
public:
    // Empty when this machine cannot run one (not root, no PostgreSQL); otherwise the reason it failed.
    static std::string unavailableReason();
    explicit PgServer(const std::string& dir);
    ~PgServer();
    bool ok() const { return ok_; }
    std::string url() const;
    // pg_ctl stop -m immediate: connections drop at once, as in a crash.
    bool stopNow();
    bool start();

private:
    // Runs pg_ctl on this cluster as the postgres user; true when it succeeds.
    bool pgCtl(std::vector<std::string> args, const std::string& log = "/dev/null");

    std::string bin_, dir_;
    int port_ = 0;
    bool ok_ = false, running_ = false;
};

}  // namespace robust
