/*
 * Starts child processes, waits for them and judges how they ended, and builds on that to run a
 * private PostgreSQL server and to talk to local ports over raw sockets. Programs go through
 * spawn, which sends their output to a log file; callers then reap them and may pass the wait
 * status and log text to badEnding. PgServer sets up its data folder once, then starts, stops,
 * freezes and thaws the server on the same port.
 */
#include "processes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace frogtest {
namespace fs = std::filesystem;

namespace {
// A server that closes a connection while a test still writes to it (a refusal, a stop) gives the test
// EPIPE to look at, not a SIGPIPE that ends the test program and leaves its servers running.
const bool pipesIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}  // namespace

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. Nothing holds
// the port after the close, so bind it soon.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// argv[0] must be a path, as execv does not search PATH. The log is opened for appending, so
// commands that share one keep the earlier output.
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
        // _exit skips the destructors and exit handlers copied from the test program, which must
        // run in the parent alone. A caller sees 127 when the program could not be started.
        _exit(127);
    }
    return pid;
}

// Polls a hundred times a second, so 3 seconds means 300 tries. The result is a raw wait status,
// fit for badEnding, and not an exit code.
int waitOrKill(pid_t pid, int seconds) {
    int status = 0;
    for (int k = 0; k < seconds * 100; ++k) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

int runAndWait(const std::vector<std::string>& argv, const std::string& logPath) {
    pid_t pid = spawn(argv, logPath);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns an empty string for a good ending. The output is searched even after exit 0, because
// some sanitizers report and let the program go on. Exit 1 with a report gives "exit status 1;
// sanitizer report: ...", with at most 300 characters from the first kind found.
std::string badEnding(int waitStatus, const std::string& output) {
    std::string why;
    if (WIFSIGNALED(waitStatus)) why = "killed by signal " + std::to_string(WTERMSIG(waitStatus));
    else if (!WIFEXITED(waitStatus)) why = "did not exit";
    else if (WEXITSTATUS(waitStatus) != 0) why = "exit status " + std::to_string(WEXITSTATUS(waitStatus));
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                               "ERROR: ThreadSanitizer", "runtime error:"}) {
        size_t at = output.find(report);
        if (at == std::string::npos) continue;
        if (!why.empty()) why += "; ";
        why += "sanitizer report: " + output.substr(at, 300);
        break;
    }
    return why;
}

std::string newestPostgresBin() {
    std::string best;
    int bestVersion = -1;
    std::error_code ec;
    // With ec a missing folder yields no entries instead of throwing, and the result stays empty.
    // Versions are compared as numbers, since as text "9" would come after "15".
    for (const auto& d : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        int version = std::atoi(d.path().filename().c_str());
        if (version > bestVersion && fs::exists(d.path() / "bin" / "initdb")) {
            bestVersion = version;
            best = (d.path() / "bin").string();
        }
    }
    return best;
}

// A file that cannot be opened reads as empty text.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Connection::Connection(int port, const std::string& source) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to a source address before connecting lets one machine appear as several clients.
    // The source port stays 0 for the kernel to pick. A failure sets fd_ to -1, which skips the
    // connect below.
    if (!source.empty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (fd_ >= 0 && (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
                         ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

Connection::~Connection() {
    if (fd_ >= 0) ::close(fd_);
}

bool Connection::send(const std::string& bytes) {
    return ok() && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// A connection closed by the other side also counts as readable, because a read would return at
// once.
bool Connection::readable(int millis) {
    pollfd p{fd_, POLLIN, 0};
    return ok() && ::poll(&p, 1, millis) == 1;
}

std::string Connection::receiveAll(int seconds) {
    std::string reply;
    if (!ok()) return reply;
    // The limit applies to each recv, not to the whole reply. Reading ends when the peer closes,
    // on an error or after that much silence, and what has arrived is returned.
    timeval limit{seconds, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char chunk[4096];
    for (ssize_t n; (n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0;) reply.append(chunk, static_cast<size_t>(n));
    return reply;
}

std::string rawExchange(int port, const std::string& request) {
    Connection c(port);
    return c.send(request) ? c.receiveAll() : std::string();
}

std::string PgServer::unavailableReason() {
    if (newestPostgresBin().empty() || !getpwnam("postgres"))
        return "PostgreSQL is not installed (no initdb or no postgres user)";
    if (geteuid() != 0) return "starting a PostgreSQL cluster needs root (to run as postgres)";
    return "";
}

PgServer::PgServer(const std::string& dir) : bin_(newestPostgresBin()), dir_(dir + "/pg"), port_(freePort()) {
    fs::create_directories(dir_);
    // initdb refuses to run as root, so the postgres user must own both folders before it is
    // called.
    if (runAndWait({"/bin/chown", "postgres:", dir, dir_}) != 0) return;
    std::string log = dir_ + "/setup.log";
    std::vector<std::string> initdb{"/usr/sbin/runuser", "-u", "postgres", "--", bin_ + "/initdb", "-D",
                                    dir_ + "/data",      "-A", "trust",    "-U", "postgres",       "--no-sync"};
    if (runAndWait(initdb, log) != 0) return;
    ok_ = start();
}

PgServer::~PgServer() {
    // Stopped processes cannot act on the shutdown request, so they are continued before pg_ctl
    // waits for them.
    thaw();
    if (running_) pgCtl({"-m", "immediate", "-w", "stop"});
}

std::string PgServer::url(const std::string& database) const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PgServer::logs() const {
    return readAll(dir_ + "/setup.log") + readAll(dir_ + "/ctl.log") + readAll(dir_ + "/server.log");
}

bool PgServer::pgCtl(std::vector<std::string> args, const std::string& log) {
    std::vector<std::string> command{"/usr/sbin/runuser", "-u", "postgres",    "--",
                                     bin_ + "/pg_ctl",    "-D", dir_ + "/data"};
    command.insert(command.end(), args.begin(), args.end());
    return runAndWait(command, log) == 0;
}

// Immediate mode skips the clean shutdown, so the next start has to recover as after a crash. If
// the stop fails, running_ stays true and the destructor tries again.
bool PgServer::stopNow() {
    if (!pgCtl({"-m", "immediate", "-w", "stop"}, dir_ + "/ctl.log")) return false;
    running_ = false;
    return true;
}

bool PgServer::start() {
    std::string options = "-p " + std::to_string(port_) + " -k " + dir_ + " -c listen_addresses=127.0.0.1 -c fsync=on";
    // -w waits until the server accepts connections. The port is the same on each start, so URLs
    // given out earlier still work after a restart.
    running_ = pgCtl({"-l", dir_ + "/server.log", "-w", "-o", options, "start"}, dir_ + "/ctl.log");
    return running_;
}

bool PgServer::freeze() {
    pid_t postmaster = 0;
    std::istringstream(readAll(dir_ + "/data/postmaster.pid")) >> postmaster;
    // The parent is stopped first, so it cannot fork new children while /proc is searched for the
    // existing ones.
    if (postmaster <= 0 || kill(postmaster, SIGSTOP) != 0) return false;
    frozen_.push_back(postmaster);
    std::error_code ec;
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
        // Names that are not numbers, such as "self", become 0 and are skipped.
        pid_t pid = std::atoi(proc.path().filename().c_str());
        if (pid <= 0) continue;
        // /proc/PID/stat: "pid (name) state ppid ..."; the name may hold spaces but not ") ".
        std::string stat = readAll(proc.path() / "stat");
        auto close = stat.rfind(") ");
        if (close == std::string::npos) continue;
        char state = 0;
        pid_t parent = 0;
        // For "42 (postgres) S 17 ..." this reads S and 17, so process 42 is stopped if 17 is the
        // postmaster.
        std::istringstream(stat.substr(close + 2)) >> state >> parent;
        if (parent == postmaster && kill(pid, SIGSTOP) == 0) frozen_.push_back(pid);
    }
    return true;
}

void PgServer::thaw() {
    for (pid_t pid : frozen_) kill(pid, SIGCONT);
    // Forgetting the IDs makes a second thaw harmless, as the numbers may belong to other
    // processes by then.
    frozen_.clear();
}

}  // namespace frogtest
