#include "fault_processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <httplib.h>

namespace robust {
namespace fs = std::filesystem;

using frogtest::freePort;
using frogtest::newestPostgresBin;
using frogtest::runAndWait;
using frogtest::spawn;

RankServer::RankServer(std::string db, int port, std::string logPath)
    : db_(std::move(db)), port_(port), log_(std::move(logPath)) {}

RankServer::~RankServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool RankServer::start() {
    pid_ = spawn({FROG_RANK_BINARY, "--db", db_, "--listen", "127.0.0.1", "--port", std::to_string(port_),
                  "--write-rate", "0", "--access-log", "off", "--pg-pool", "4"},
                 log_);
    httplib::Client probe("127.0.0.1", port_);
    probe.set_connection_timeout(0, 200000);
    probe.set_read_timeout(1, 0);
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
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool RankServer::alive() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

std::string PgServer::unavailableReason() {
    if (geteuid() != 0) return "PostgreSQL runs as the postgres user: needs root";
    if (newestPostgresBin().empty()) return "PostgreSQL is not installed";
    return "";
}

PgServer::PgServer(const std::string& dir) : bin_(newestPostgresBin()), dir_(dir + "/pg"), port_(freePort()) {
    fs::create_directories(dir_);
    if (runAndWait({"/bin/chown", "postgres:", dir, dir_}) != 0) return;
    std::string log = dir_ + "/setup.log";
    std::vector<std::string> initdb{"/usr/sbin/runuser", "-u", "postgres", "--", bin_ + "/initdb",
                                    "-D", dir_ + "/data", "-A", "trust", "-U", "postgres"};
    if (runAndWait(initdb, log) != 0) return;
    ok_ = start();
}

PgServer::~PgServer() {
    if (running_) pgCtl({"-m", "immediate", "-w", "stop"});
}

std::string PgServer::url() const { return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

bool PgServer::pgCtl(std::vector<std::string> args, const std::string& log) {
    std::vector<std::string> command{"/usr/sbin/runuser", "-u", "postgres", "--",
                                     bin_ + "/pg_ctl",   "-D", dir_ + "/data"};
    command.insert(command.end(), args.begin(), args.end());
    return runAndWait(command, log) == 0;
}

bool PgServer::stopNow() {
    if (!pgCtl({"-m", "immediate", "-w", "stop"}, dir_ + "/ctl.log")) return false;
    running_ = false;
    return true;
}

bool PgServer::start() {
    std::string options = "-p " + std::to_string(port_) + " -k " + dir_ + " -c listen_addresses=127.0.0.1";
    running_ = pgCtl({"-l", dir_ + "/server.log", "-w", "-o", options, "start"}, dir_ + "/ctl.log");
    return running_;
}

}  // namespace robust
