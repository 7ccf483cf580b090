#include "fault_processes.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <httplib.h>

namespace robust {
namespace fs = std::filesystem;

namespace {

pid_t spawn(const std::vector<std::string>& argv, const std::string& logPath) {
    pid_t pid = fork();
    if (pid == 0) {
        if (FILE* log = std::fopen(logPath.c_str(), "a")) {
            dup2(fileno(log), 1);
            dup2(fileno(log), 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

std::string postgresBin() {
    std::string best;
    int bestVersion = -1;
    std::error_code ec;
    for (const auto& d : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        int version = std::atoi(d.path().filename().c_str());
        if (version > bestVersion && fs::exists(d.path() / "bin" / "initdb")) {
            bestVersion = version;
            best = (d.path() / "bin").string();
        }
    }
    return best;
}

}  // namespace

Scratch::Scratch(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
}

Scratch::~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

int run(const std::vector<std::string>& argv, const std::string& logPath) {
    pid_t pid = spawn(argv, logPath);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    if (postgresBin().empty()) return "PostgreSQL is not installed";
    return "";
}

PgServer::PgServer(const std::string& dir) : bin_(postgresBin()), dir_(dir + "/pg"), port_(freeLoopbackPort()) {
    fs::create_directories(dir_);
    if (run({"/bin/chown", "postgres:", dir, dir_}) != 0) return;
    std::string log = dir_ + "/setup.log";
    if (run({"/usr/sbin/runuser", "-u", "postgres", "--", bin_ + "/initdb", "-D", dir_ + "/data", "-A", "trust", "-U",
             "postgres"},
            log) != 0)
        return;
    ok_ = start();
}

PgServer::~PgServer() {
    if (running_)
        run({"/usr/sbin/runuser", "-u", "postgres", "--", bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate",
             "-w", "stop"});
}

std::string PgServer::url() const { return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

bool PgServer::stopNow() {
    bool done = run({"/usr/sbin/runuser", "-u", "postgres", "--", bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m",
                     "immediate", "-w", "stop"},
                    dir_ + "/ctl.log") == 0;
    if (done) running_ = false;
    return done;
}

bool PgServer::start() {
    running_ = run({"/usr/sbin/runuser", "-u", "postgres", "--", bin_ + "/pg_ctl", "-D", dir_ + "/data", "-l",
                    dir_ + "/server.log", "-w", "-o",
                    "-p " + std::to_string(port_) + " -k " + dir_ + " -c listen_addresses=127.0.0.1", "start"},
                   dir_ + "/ctl.log") == 0;
    return running_;
}

}  // namespace robust
