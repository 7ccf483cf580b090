#include "harness.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace frogtest {
namespace fs = std::filesystem;

PgCluster* PgCluster::shared(std::string& why) {
    // Destroyed, and so stopped, when the test program exits.
    static std::unique_ptr<PgCluster> cluster;
    static std::string failure;
    static bool tried = false;
    if (tried) {
        why = failure;
        return cluster.get();
    }
    tried = true;
    auto c = std::unique_ptr<PgCluster>(new PgCluster());
    c->bin_ = newestPostgresBin();
    passwd* pg = getpwnam("postgres");
    if (c->bin_.empty() || !pg) {
        why = failure = "PostgreSQL is not installed (no initdb or no postgres user)";
        return nullptr;
    }
    if (geteuid() != 0) {
        why = failure = "starting a PostgreSQL cluster needs root (to run as postgres)";
        return nullptr;
    }
    char pattern[] = "/tmp/frog-rank-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        why = failure = "cannot make a folder for PostgreSQL";
        return nullptr;
    }
    c->dir_ = pattern;
    chown(c->dir_.c_str(), pg->pw_uid, pg->pw_gid);
    c->port_ = freePort();
    std::string data = c->dir_ + "/data";
    std::string log = c->dir_ + "/setup.log";
    int init = runAndWait({"/usr/sbin/runuser", "-u", "postgres", "--", c->bin_ + "/initdb", "-D", data, "-A", "trust",
                           "-U", "postgres", "--no-sync"},
                          log);
    int start = init == 0 ? runAndWait({"/usr/sbin/runuser", "-u", "postgres", "--", c->bin_ + "/pg_ctl", "-D", data,
                                        "-l", c->dir_ + "/server.log", "-w", "-o",
                                        "-p " + std::to_string(c->port_) + " -k " + c->dir_ +
                                            " -c listen_addresses=127.0.0.1 -c fsync=on",
                                        "start"},
                                       log)
                          : -1;
    if (start != 0) {
        why = failure = "PostgreSQL did not start:\n" + readAll(log) + readAll(c->dir_ + "/server.log");
        fs::remove_all(c->dir_);
        return nullptr;
    }
    c->running_ = true;
    cluster = std::move(c);
    return cluster.get();
}

std::string PgCluster::createDatabase() {
    std::string name = "frog_rank_" + std::to_string(++databases_);
    std::string base = "postgresql://postgres@127.0.0.1:" + std::to_string(port_);
    PGconn* conn = PQconnectdb((base + "/postgres").c_str());
    PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str()));
    PQfinish(conn);
    return base + "/" + name;
}

void PgCluster::stop() {
    if (!running_) return;
    running_ = false;
    runAndWait({"/usr/sbin/runuser", "-u", "postgres", "--", bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "fast", "-w",
                "stop"});
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

PgCluster::~PgCluster() { stop(); }

ServerProcess::ServerProcess(std::vector<std::string> args, const std::string& workDir) {
    static int serial = 0;
    std::string tag = std::to_string(getpid()) + "-" + std::to_string(++serial);
    std::string portFile = workDir + "/port-" + tag;
    logPath_ = workDir + "/server-" + tag + ".log";
    args.insert(args.begin(), FROG_RANK_BINARY);
    args.insert(args.end(), {"--listen", "127.0.0.1", "--port", "0", "--port-file", portFile});
    pid_ = spawn(args, logPath_);
    // Up to ten seconds for the server to bind and say where.
    for (int i = 0; i < 1000 && port_ <= 0; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::ifstream in(portFile);
        int port = 0;
        if (in >> port && port > 0) port_ = port;
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) stop();
}

int ServerProcess::stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServerProcess::kill9() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string ServerProcess::log() const { return readAll(logPath_); }

int runCommand(const std::vector<std::string>& args, std::string& out) {
    char pattern[] = "/tmp/frog-rank-cmd-XXXXXX";
    int fd = mkstemp(pattern);
    close(fd);
    std::vector<std::string> argv{FROG_RANK_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    int code = runAndWait(argv, pattern);
    out = readAll(pattern);
    std::remove(pattern);
    return code;
}

}  // namespace frogtest
