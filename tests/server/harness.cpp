/*
 * Runs the real frog-rank program and a PostgreSQL cluster for tests. The cluster starts at the
 * first request and is then shared, with numbered databases keeping tests apart. A server is
 * started on port 0 and reports its chosen port through a file, which the constructor polls.
 * Ending it with stop() reaps the process and passes its exit status and log to badEnding, and
 * one-off commands go through the same spawn and check.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

namespace frogtest {

// The first call decides for the whole run: a failure is remembered and handed to later callers,
// with no second attempt at a slow start.
PgCluster* PgCluster::shared(std::string& why) {
    // Destroyed, and so stopped, when the test program exits.
    static std::unique_ptr<PgCluster> cluster;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        failure = PgServer::unavailableReason();
        if (failure.empty()) {
            auto c = std::unique_ptr<PgCluster>(new PgCluster());
            if (c->dir_.path().empty()) {
                failure = "cannot make a folder for PostgreSQL";
            } else {
                c->server_ = std::make_unique<PgServer>(c->dir_.path());
                if (c->server_->ok()) cluster = std::move(c);
                else failure = "PostgreSQL did not start:\n" + c->server_->logs();
            }
        }
    }
    why = failure;
    return cluster.get();
}

std::string PgCluster::createDatabase() {
    std::string name = "frog_rank_" + std::to_string(++databases_);
    PGconn* conn = PQconnectdb(server_->url().c_str());
    PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str()));
    PQfinish(conn);
    return server_->url(name);
}

ServerProcess::ServerProcess(std::vector<std::string> args, const std::string& workDir) {
    // The process ID and this counter give names such as port-4711-2, so servers sharing one
    // workDir never read each other's port file.
    static int serial = 0;
    std::string tag = std::to_string(getpid()) + "-" + std::to_string(++serial);
    std::string portFile = workDir + "/port-" + tag;
    logPath_ = workDir + "/server-" + tag + ".log";
    // The test's own flags come last, so they win (a --listen of its own).
    args.insert(args.begin(), {rankBinary(), "--listen", "127.0.0.1", "--port", "0", "--port-file", portFile});
    pid_ = spawn(args, logPath_);
    // Up to ten seconds for the server to bind and say where.
    for (int i = 0; i < 1000 && port_ <= 0; ++i) {
        // A server that dies early is reaped here. Clearing pid_ keeps the destructor from
        // signalling it, and port_ stays -1, so ready() is false.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::ifstream in(portFile);
        int port = 0;
        // A missing or still empty file fails the read and costs one 10 ms sleep.
        if (in >> port && port > 0) port_ = port;
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ <= 0) return;
    std::string why = stop();
    EXPECT_EQ(why, "") << "frog-rank ended badly; its log:\n" << log();
}

std::string ServerProcess::stop(int signal) {
    if (pid_ <= 0) return "not running";
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Once reaped, the number may go to another process, so it must not be signalled again.
    pid_ = -1;
    return badEnding(status, log());
}

void ServerProcess::kill9() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string ServerProcess::log() const { return readAll(logPath_); }

int runCommand(const std::vector<std::string>& args, std::string& out) {
    TempDir dir("frog-rank-cmd");
    std::string outPath = dir.path() + "/out";
    std::vector<std::string> argv{rankBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = spawn(argv, outPath);
    int status = 0;
    waitpid(pid, &status, 0);
    // Read before dir goes out of scope, as the output file lies inside it.
    out = readAll(outPath);
    // Commands may exit non-zero on purpose; a signal or a sanitizer's report is never expected.
    if (!WIFEXITED(status) || badEnding(0, out) != "")
        ADD_FAILURE() << "frog-rank " << args[0] << ": " << badEnding(status, out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace frogtest
