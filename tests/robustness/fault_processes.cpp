/*
 * Runs the server as a child process that can be killed and started again. The methods share pid_,
 * positive from a spawn until the child is reaped and -1 otherwise. Whichever method reaps it
 * resets pid_, so no later signal reaches a pid the system has reused.
 */
#include "fault_processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

namespace robust {

using frogtest::spawn;

RankServer::RankServer(std::string db, int port, std::string logPath, std::vector<std::string> extra,
                       std::vector<std::string> launcher)
    : db_(std::move(db)), port_(port), log_(std::move(logPath)), extra_(std::move(extra)),
      launcher_(std::move(launcher)) {}

RankServer::~RankServer() {
    if (pid_ <= 0) return;
    std::string why = stop();
    EXPECT_EQ(why, "") << "frog-rank ended badly; its log:\n" << frogtest::readAll(log_);
}

std::string RankServer::stop() {
    if (pid_ <= 0) return "not running";
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return frogtest::badEnding(status, frogtest::readAll(log_));
}

bool RankServer::start() {
    std::vector<std::string> argv = launcher_;
    argv.insert(argv.end(), {frogtest::rankBinary(), "--db", db_, "--listen", "127.0.0.1", "--port",
                             std::to_string(port_), "--write-rate", "0", "--access-log", "off", "--pg-pool", "4"});
    argv.insert(argv.end(), extra_.begin(), extra_.end());
    pid_ = spawn(argv, log_);
    httplib::Client probe("127.0.0.1", port_);
    probe.set_connection_timeout(0, 200000);
    probe.set_read_timeout(1, 0);
    // The sleeps add up to 100 x 100 ms = 10 s, probe time on top; a child that exits early ends
    // the wait.
    for (int k = 0; k < 100; ++k) {
        if (!alive()) return false;
        if (auto res = probe.Get("/healthz"); res && res->status == 200) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void RankServer::kill9() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // SIGKILL returns at once; waiting ensures the old process is gone before start() needs its
    // port.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool RankServer::alive() {
    if (pid_ <= 0) return false;
    // WNOHANG gives 0 while the child runs; an ended one is reaped here, so stop() then answers
    // "not running".
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

}  // namespace robust
