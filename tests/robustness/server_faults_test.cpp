// The ranking server under faults: killed with SIGKILL and started again under writes, and its
// PostgreSQL stopped dead and started again under reads and writes. No write that got "good" is lost,
// clients see failures while something is down, and everything recovers.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "fault_processes.h"
#include "score_form.h"

namespace {

using namespace std::chrono_literals;

const char* kWritePath = "/app/padrank/W_padrank.php";
const char* kReadPath = "/app/padrank/R_padrank.php";

// What the clients saw in one stretch of the run (before the fault, during it, after recovery).
struct Seen {
    std::atomic<int> good{0}, serverErrors{0}, otherReplies{0}, noReply{0}, reads{0};
};

// Writers (each upload a new name) and one board reader, all on loopback, until stopped or out of names.
class Load {
public:
    static constexpr int kStretches = 3;
    Load(int port, int writers, bool reader) {
        for (int t = 0; t < writers; ++t) threads_.emplace_back([this, port] { write(port); });
        if (reader) threads_.emplace_back([this, port] { read(port); });
    }
    ~Load() { stop(); }
    void stop() {
        stop_ = true;
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }
    void next() { ++stretch_; }
    Seen& seen(int stretch) { return seen_[stretch]; }
    // Waits up to `limit` for `enough` goods in the current stretch.
    bool waitForGoods(int enough, std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (seen_[stretch_].good < enough && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        return seen_[stretch_].good >= enough;
    }
    std::set<std::string> acknowledged() {
        std::lock_guard lock(mutex_);
        return acknowledged_;
    }

private:
    static httplib::Client client(int port) {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(1, 0);
        // Longer than any answer the server should take, even with its database gone: past it counts as a hang.
        c.set_read_timeout(4, 0);
        c.set_write_timeout(2, 0);
        return c;
    }
    void write(int port) {
        auto c = client(port);
        while (!stop_) {
            int n = names_++;
            if (n >= 200000) break;
            std::string name = "r" + std::to_string(n);
            auto res = c.Post(kWritePath, frogtest::writeForm(60000 + n % 1000, name, "060"),
                              "application/x-www-form-urlencoded");
            note(res);
            if (res && res->status == 200 && res->body == "good") {
                std::lock_guard lock(mutex_);
                acknowledged_.insert(name);
            }
            if (!res) std::this_thread::sleep_for(5ms);  // refused at once while the server is down
        }
    }
    void read(int port) {
        auto c = client(port);
        for (int k = 0; k < 100000 && !stop_; ++k) {
            auto res = c.Post(kReadPath, "dataRead=readBest", "application/x-www-form-urlencoded");
            ++seen_[stretch_].reads;
            if (res && res->status == 200) continue;
            note(res);
            std::this_thread::sleep_for(5ms);
        }
    }
    // Counted when the answer (or the failure) arrives, in the stretch running then.
    void note(const httplib::Result& res) {
        Seen& s = seen_[stretch_];
        if (!res) ++s.noReply;
        else if (res->status == 200 && res->body == "good") ++s.good;
        else if (res->status >= 500) ++s.serverErrors;
        else if (res->status != 200) ++s.otherReplies;
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> stretch_{0}, names_{0};
    Seen seen_[kStretches];
    std::mutex mutex_;
    std::set<std::string> acknowledged_;
    std::vector<std::thread> threads_;
};

std::set<std::string> storedNamesSqlite(const std::string& file) {
    std::set<std::string> names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM entries", -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW)
                names.insert(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return names;
}

std::set<std::string> storedNamesPostgres(const std::string& url) {
    std::set<std::string> names;
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* r = PQexec(conn, "SELECT name FROM entries");
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i) names.insert(PQgetvalue(r, i, 0));
        PQclear(r);
    }
    PQfinish(conn);
    return names;
}

void expectNoneLost(const std::set<std::string>& acknowledged, const std::set<std::string>& stored) {
    int lost = 0;
    for (const auto& name : acknowledged)
        if (!stored.contains(name) && ++lost <= 5) ADD_FAILURE() << name << " got good but is not stored";
    EXPECT_EQ(lost, 0) << "of " << acknowledged.size() << " acknowledged writes";
}

int healthStatus(int port) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(1, 0);
    c.set_read_timeout(4, 0);
    auto res = c.Get("/healthz");
    return res ? res->status : 0;
}

TEST(serverFaults, killedWithSigkillAndRestartedUnderWritesLosesNoAcknowledgedWrite) {
    frogtest::TempDir dir("frog-robust-kill");
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/rank.db";
    robust::RankServer server("sqlite:" + file, frogtest::freePort(), dir.path() + "/server.log");
    ASSERT_TRUE(server.start());

    Load load(server.port(), 6, false);
    ASSERT_TRUE(load.waitForGoods(300, 20s));
    load.next();
    server.kill9();
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(server.start());
    load.next();
    EXPECT_TRUE(load.waitForGoods(300, 20s)) << "writes did not recover after the restart";
    load.stop();

    EXPECT_GT(load.seen(1).noReply, 0) << "clients saw no failure while the server was down";
    for (int s = 0; s < Load::kStretches; ++s) EXPECT_EQ(load.seen(s).otherReplies, 0) << "stretch " << s;
    for (int s : {0, 2}) EXPECT_EQ(load.seen(s).noReply, 0) << "stretch " << s;
    expectNoneLost(load.acknowledged(), storedNamesSqlite(file));
}

// The numbers a server log gives for one throttled event, line by line.
std::vector<long> eventCounts(const std::string& log, const std::string& event) {
    std::vector<long> counts;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"event\":\"" + event + "\"") == std::string::npos) continue;
        size_t at = line.find("\"count\":");
        counts.push_back(at == std::string::npos ? -1 : std::atol(line.c_str() + at + 8));
    }
    return counts;
}

// A ranking server over a PostgreSQL cluster of its own.
struct ServerOverPostgres {
    explicit ServerOverPostgres(const std::string& prefix, std::vector<std::string> extra = {})
        : dir(prefix), pg(dir.path()), server(pg.url(), frogtest::freePort(), dir.path() + "/server.log", extra) {}
    frogtest::TempDir dir;
    frogtest::PgServer pg;
    robust::RankServer server;
};

// Six writers and a board reader while `fault` takes PostgreSQL away and `recover` brings it back: every request
// is answered (5xx while it is away, at least `errors` of them, never a hang), reads go on, writes come back.
// `log`, when given, gets the server's event log.
void loadThroughPostgresFault(const std::function<bool(frogtest::PgServer&)>& fault,
                              const std::function<bool(frogtest::PgServer&)>& recover, int errors,
                              std::string* log = nullptr) {
    ServerOverPostgres rig("frog-robust-pg");
    ASSERT_TRUE(rig.pg.ok()) << rig.pg.logs();
    ASSERT_TRUE(rig.server.start());
    int port = rig.server.port();

    Load load(port, 6, true);
    ASSERT_TRUE(load.waitForGoods(300, 20s));
    load.next();
    ASSERT_TRUE(fault(rig.pg));
    for (int k = 0; k < 800 && load.seen(1).serverErrors < errors; ++k) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(healthStatus(port), 503);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(recover(rig.pg));
    load.next();
    EXPECT_TRUE(load.waitForGoods(300, 30s)) << "writes did not recover after PostgreSQL came back";
    EXPECT_EQ(healthStatus(port), 200);
    load.stop();

    EXPECT_TRUE(rig.server.alive()) << "the server went down with its database";
    EXPECT_EQ(load.seen(0).serverErrors, 0);
    EXPECT_GE(load.seen(1).serverErrors, errors);
    for (int s = 0; s < Load::kStretches; ++s) {
        SCOPED_TRACE("stretch " + std::to_string(s));
        EXPECT_EQ(load.seen(s).noReply, 0) << "a request hung";
        EXPECT_EQ(load.seen(s).otherReplies, 0);
    }
    EXPECT_GT(load.seen(1).reads, 0) << "reads waited on the database";
    EXPECT_GT(load.seen(2).reads, 0);
    expectNoneLost(load.acknowledged(), storedNamesPostgres(rig.pg.url()));
    if (log) *log = frogtest::readAll(rig.dir.path() + "/server.log");
}

TEST(serverFaults, postgresStoppedDeadAndRestartedUnderLoadGivesServerErrorsThenRecovers) {
    if (std::string why = frogtest::PgServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    // Gone at once: connections are refused, every failure is quick.
    std::string log;
    loadThroughPostgresFault([](auto& pg) { return pg.stopNow(); }, [](auto& pg) { return pg.start(); }, 20, &log);
    // Thousands of refused connects a second, and the event log says so once a second with the count.
    auto counts = eventCounts(log, "postgres_connect");
    ASSERT_FALSE(counts.empty()) << log;
    EXPECT_LE(counts.size(), 8u);
    for (long c : counts) EXPECT_GE(c, 1);
}

TEST(serverFaults, postgresFrozenGivesQuickServerErrorsNotHangsAndRecoversWhenThawed) {
    if (std::string why = frogtest::PgServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    // Sockets stay open and nothing answers: each call must give up at its deadline (the clients wait 4 s),
    // every writer twice over.
    loadThroughPostgresFault([](auto& pg) { return pg.freeze(); },
                             [](auto& pg) {
                                 pg.thaw();
                                 return true;
                             },
                             12);
}

TEST(serverFaults, everyOneOfTwoHundredWritersMeetingAFrozenDatabaseIsAnsweredByItsDeadline) {
    if (std::string why = frogtest::PgServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    // Far more writers than database threads: those waiting for a thread have only what is left of the
    // one-second deadline, so each is answered within about a second, not one second per round of eight.
    // They all come from loopback: no cap per address.
    ServerOverPostgres rig("frog-robust-pgcrowd",
                           {"--db-timeout", "1", "--workers", "8", "--max-connections-per-address", "0"});
    ASSERT_TRUE(rig.pg.ok()) << rig.pg.logs();
    ASSERT_TRUE(rig.server.start());
    {
        Load warm(rig.server.port(), 4, false);
        ASSERT_TRUE(warm.waitForGoods(50, 20s));
    }
    ASSERT_TRUE(rig.pg.freeze());
    std::mutex mutex;
    std::map<int, int> statuses;  // 0: no answer within the client's 5 s
    double slowest = 0;
    std::vector<std::thread> writers;
    for (int k = 0; k < 200; ++k)
        writers.emplace_back([&, k] {
            httplib::Client c("127.0.0.1", rig.server.port());
            c.set_connection_timeout(2, 0);
            c.set_read_timeout(5, 0);
            auto sent = std::chrono::steady_clock::now();
            auto res = c.Post(kWritePath, frogtest::writeForm(60000, "f" + std::to_string(k), "060"),
                              "application/x-www-form-urlencoded");
            double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
            std::lock_guard lock(mutex);
            ++statuses[res ? res->status : 0];
            slowest = std::max(slowest, took);
        });
    for (auto& w : writers) w.join();
    rig.pg.thaw();
    EXPECT_EQ(statuses[503], 200) << "no answer: " << statuses[0] << ", the slowest after " << slowest << " s";
    EXPECT_TRUE(rig.server.alive());
}

const std::string kCloseRequest = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// Asks on fresh connections until one is answered 200 (up to about two seconds).
bool answersAgain(int port) {
    for (int k = 0; k < 40; ++k) {
        if (frogtest::rawExchange(port, kCloseRequest).starts_with("HTTP/1.1 200")) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

TEST(serverFaults, outOfDescriptorsPausesAcceptingInsteadOfSpinningAndRecovers) {
    frogtest::TempDir dir("frog-robust-fds");
    ASSERT_FALSE(dir.path().empty());
    // 64 descriptors, and a connection limit set above what they leave, so accept itself fails.
    robust::RankServer server("sqlite:" + dir.path() + "/rank.db", frogtest::freePort(), dir.path() + "/server.log",
                              {"--threads", "2", "--workers", "2", "--replay-threads", "1", "--max-connections", "1000",
                               "--read-timeout", "30"},
                              {"/usr/bin/prlimit", "--nofile=64:64", "--"});
    ASSERT_TRUE(server.start()) << frogtest::readAll(dir.path() + "/server.log");
    {
        std::vector<std::unique_ptr<frogtest::Connection>> crowd;
        for (int k = 0; k < 80; ++k) crowd.push_back(std::make_unique<frogtest::Connection>(server.port()));
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(server.alive());
        // One that got in is still served while the rest wait in the queue.
        EXPECT_TRUE(crowd.front()->send(kCloseRequest));
        EXPECT_TRUE(crowd.front()->receiveAll().starts_with("HTTP/1.1 200"));
    }
    EXPECT_TRUE(answersAgain(server.port())) << "not serving again once the connections closed";
    auto counts = eventCounts(frogtest::readAll(dir.path() + "/server.log"), "accept_failed");
    ASSERT_FALSE(counts.empty()) << "the server never ran out of descriptors";
    long failures = 0;
    for (long c : counts) failures += c;
    // Retrying at once fails hundreds of thousands of times a second; a pause of 100 ms, about ten.
    EXPECT_LT(failures, 200);
    EXPECT_LE(counts.size(), 4u);
}

TEST(serverFaults, tooFewDescriptorsForTheThreadsAreRefusedAtStartAndTheRestSizeTheConnections) {
    frogtest::TempDir dir("frog-robust-budget");
    ASSERT_FALSE(dir.path().empty());
    std::string db = "sqlite:" + dir.path() + "/rank.db";
    // Sixteen event loops need three descriptors each: 64 cannot hold them and any connections.
    {
        std::string log = dir.path() + "/refused.log";
        pid_t pid = frogtest::spawn({"/usr/bin/prlimit", "--nofile=64:64", "--", frogtest::rankBinary(), "--db", db,
                                     "--port", "0", "--threads", "16", "--replay-threads", "1", "--access-log", "off"},
                                    log);
        int status = frogtest::waitOrKill(pid, 10);
        std::string text = frogtest::readAll(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << frogtest::badEnding(status, text) << text;
        EXPECT_NE(text.find(R"("event":"descriptors_too_few")"), std::string::npos) << text;
        EXPECT_NE(text.find("the open-file limit 64 is too low"), std::string::npos) << text;
    }
    // 100 hold them, and what is left bounds the connections: the crowd beyond gets busy, nothing aborts.
    robust::RankServer server(db, frogtest::freePort(), dir.path() + "/server.log",
                              {"--threads", "16", "--replay-threads", "1", "--read-timeout", "30"},
                              {"/usr/bin/prlimit", "--nofile=100:100", "--"});
    ASSERT_TRUE(server.start()) << frogtest::readAll(dir.path() + "/server.log");
    {
        std::vector<std::unique_ptr<frogtest::Connection>> crowd;
        for (int k = 0; k < 150; ++k) crowd.push_back(std::make_unique<frogtest::Connection>(server.port()));
        std::this_thread::sleep_for(500ms);
        // A refused one has its answer waiting already; the others answer a request.
        for (auto& c : crowd)
            if (!c->readable(0)) c->send(kCloseRequest);
        int served = 0, busy = 0;
        auto until = std::chrono::steady_clock::now() + 10s;
        for (auto& c : crowd) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (!c->readable(static_cast<int>(std::max<long>(left.count(), 0)))) continue;  // left waiting
            std::string reply = c->receiveAll(1);
            served += reply.starts_with("HTTP/1.1 200");
            busy += reply.starts_with("HTTP/1.1 503") && reply.find("busy") != std::string::npos;
        }
        EXPECT_TRUE(server.alive());
        EXPECT_GE(served, 16);
        EXPECT_GT(busy, 0);
        EXPECT_EQ(served + busy, 150);
    }
    EXPECT_TRUE(answersAgain(server.port()));
    EXPECT_TRUE(eventCounts(frogtest::readAll(dir.path() + "/server.log"), "accept_failed").empty())
        << "the limit ran out under the connections it allowed";
}

TEST(serverFaults, connectionsBeyondTheLimitAreRefusedWhileTheOthersAreServed) {
    frogtest::TempDir dir("frog-robust-conns");
    ASSERT_FALSE(dir.path().empty());
    robust::RankServer server("sqlite:" + dir.path() + "/rank.db", frogtest::freePort(), dir.path() + "/server.log",
                              {"--max-connections", "4", "--read-timeout", "30"});
    ASSERT_TRUE(server.start());
    // The start-up probe's connection may take a moment to close.
    ASSERT_TRUE(answersAgain(server.port()));
    std::this_thread::sleep_for(100ms);
    std::vector<std::unique_ptr<frogtest::Connection>> held;
    for (int k = 0; k < 4; ++k) held.push_back(std::make_unique<frogtest::Connection>(server.port()));
    std::this_thread::sleep_for(200ms);
    frogtest::Connection extra(server.port());
    std::string refused = extra.receiveAll();
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 503")) << refused;
    EXPECT_NE(refused.find("busy"), std::string::npos);
    for (auto& c : held) {
        EXPECT_TRUE(c->send(kCloseRequest));
        EXPECT_TRUE(c->receiveAll().starts_with("HTTP/1.1 200"));
    }
    held.clear();
    EXPECT_TRUE(answersAgain(server.port()));
    EXPECT_FALSE(eventCounts(frogtest::readAll(dir.path() + "/server.log"), "connections_refused").empty());
}

TEST(serverFaults, oneAddressHoldingIdleConnectionsLeavesTheOtherPlayersServed) {
    frogtest::TempDir dir("frog-robust-conncap");
    ASSERT_FALSE(dir.path().empty());
    robust::RankServer server("sqlite:" + dir.path() + "/rank.db", frogtest::freePort(), dir.path() + "/server.log",
                              {"--max-connections", "40", "--max-connections-per-address", "8", "--read-timeout",
                               "30"});
    ASSERT_TRUE(server.start());
    // The start-up probe's connection may take a moment to close.
    ASSERT_TRUE(answersAgain(server.port()));
    std::this_thread::sleep_for(100ms);
    // One address opens fifty connections and sends nothing: all but its share are refused at once.
    std::vector<std::unique_ptr<frogtest::Connection>> idle;
    for (int k = 0; k < 50; ++k) idle.push_back(std::make_unique<frogtest::Connection>(server.port(), "127.0.0.1"));
    std::this_thread::sleep_for(300ms);
    int refused = 0;
    for (auto& c : idle)
        if (c->readable(0)) refused += c->receiveAll(1).starts_with("HTTP/1.1 503");
    EXPECT_EQ(refused, 42);
    // Players at other addresses are still served.
    for (const char* player : {"127.0.0.2", "127.0.0.3"}) {
        frogtest::Connection c(server.port(), player);
        ASSERT_TRUE(c.send(kCloseRequest)) << player;
        EXPECT_TRUE(c.receiveAll().starts_with("HTTP/1.1 200")) << player;
    }
}

// A small tmpfs of its own, so a full disk hits only this test; unmounted when the object goes.
class SmallDisk {
public:
    SmallDisk(const std::string& dir, const char* size) : path_(dir + "/disk") {
        mkdir(path_.c_str(), 0700);
        mounted_ = frogtest::runAndWait(
                       {"/bin/mount", "-t", "tmpfs", "-o", std::string("size=") + size, "tmpfs", path_}) == 0;
    }
    ~SmallDisk() {
        if (mounted_) frogtest::runAndWait({"/bin/umount", "-l", path_});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }
    // Writes a file until the disk refuses more.
    void fill() {
        std::ofstream out(path_ + "/filler", std::ios::binary);
        std::string block(64 * 1024, 'x');
        for (int k = 0; k < 10000 && out.write(block.data(), static_cast<std::streamsize>(block.size())); ++k)
            out.flush();
    }
    void makeRoom() { std::remove((path_ + "/filler").c_str()); }

private:
    std::string path_;
    bool mounted_ = false;
};

struct Reply {
    int status = 0;
    std::string body;
};

Reply getOnce(int port, const char* path) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(1, 0);
    c.set_read_timeout(4, 0);
    auto res = c.Get(path);
    return res ? Reply{res->status, res->body} : Reply{};
}

int writeOnce(httplib::Client& c, int n) {
    auto res = c.Post(kWritePath, frogtest::writeForm(60000 + n % 1000, "d" + std::to_string(n), "060"),
                      "application/x-www-form-urlencoded");
    return res ? res->status : 0;
}

TEST(serverFaults, fullDiskRefusesWritesWithServerErrorsAndReadinessSaysSoUntilThereIsRoom) {
    frogtest::TempDir dir("frog-robust-disk");
    ASSERT_FALSE(dir.path().empty());
    SmallDisk disk(dir.path(), "4m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    robust::RankServer server("sqlite:" + disk.path() + "/rank.db", frogtest::freePort(), dir.path() + "/server.log");
    ASSERT_TRUE(server.start()) << frogtest::readAll(dir.path() + "/server.log");
    httplib::Client c("127.0.0.1", server.port());
    c.set_read_timeout(4, 0);
    int n = 0;
    for (; n < 20; ++n) ASSERT_EQ(writeOnce(c, n), 200);

    disk.fill();
    // The log may still have room for a while; each write needs a little more.
    int status = 200;
    for (int k = 0; k < 5000 && status == 200; ++k) status = writeOnce(c, n++);
    EXPECT_EQ(status, 503) << "writes kept being stored on a full disk";
    auto ready = getOnce(server.port(), "/readyz");
    EXPECT_EQ(ready.status, 503);
    EXPECT_NE(ready.body.find("last write not stored"), std::string::npos) << ready.body;
    EXPECT_EQ(getOnce(server.port(), "/healthz").status, 503);
    EXPECT_EQ(getOnce(server.port(), "/livez").status, 200) << "the process itself is fine";
    EXPECT_EQ(writeOnce(c, n++), 503);

    disk.makeRoom();
    for (int k = 0; k < 50 && status != 200; ++k) {
        status = writeOnce(c, n++);
        if (status != 200) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(status, 200) << "writes did not recover once there was room";
    EXPECT_EQ(getOnce(server.port(), "/readyz").status, 200);
    EXPECT_TRUE(server.alive());
}

// The samples of a Prometheus text page: "name{labels}" to value.
std::map<std::string, double> scrape(int port) {
    std::map<std::string, double> samples;
    std::istringstream lines(getOnce(port, "/metrics").body);
    for (std::string line; std::getline(lines, line);) {
        size_t space = line.rfind(' ');
        if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
        samples[line.substr(0, space)] = std::atof(line.c_str() + space + 1);
    }
    return samples;
}

TEST(serverFaults, metricsCountStoredRefusedAndFailedWritesAsTheClientsSawThem) {
    frogtest::TempDir dir("frog-robust-metrics");
    ASSERT_FALSE(dir.path().empty());
    SmallDisk disk(dir.path(), "4m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    int metricsPort = frogtest::freePort();
    robust::RankServer server("sqlite:" + disk.path() + "/rank.db", frogtest::freePort(), dir.path() + "/server.log",
                              {"--metrics-listen", "127.0.0.1:" + std::to_string(metricsPort), "--access-log",
                               dir.path() + "/access.log"});
    ASSERT_TRUE(server.start()) << frogtest::readAll(dir.path() + "/server.log");
    httplib::Client c("127.0.0.1", server.port());
    c.set_read_timeout(4, 0);
    std::map<int, int> seen;  // status -> replies
    int n = 0;
    for (int k = 0; k < 7; ++k) ++seen[writeOnce(c, n++)];
    const char* form = "application/x-www-form-urlencoded";
    for (const char* body : {"dataCHK=1&dataWrite=1%3Dx%2C060&extra=1", "dataCHK=1&dataWrite=1%3Dx%2C060&extra=2"})
        ++seen[c.Post(kWritePath, body, form)->status];
    auto wrongType = c.Post(kWritePath, "dataCHK=1&dataWrite=1%3Dx%2C060", "text/plain");
    ++seen[wrongType->status];
    std::string id = wrongType->get_header_value("X-Request-Id");
    EXPECT_FALSE(id.empty());
    ++seen[c.Post(kWritePath, "dataCHK=900000000&dataWrite=900000000%3Dx%2C060", form)->status];
    ++seen[c.Get(kWritePath)->status];
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.Post(kReadPath, "dataRead=readBest", form)->status, 200);
    disk.fill();
    int status = 200;
    for (int k = 0; k < 5000 && status == 200; ++k) ++seen[status = writeOnce(c, n++)];
    for (int k = 0; k < 2; ++k) ++seen[writeOnce(c, n++)];
    ASSERT_EQ(seen[503], 3) << "the disk never filled up";

    auto m = scrape(metricsPort);
    EXPECT_EQ(m[R"(frog_rank_writes_total{kind="score",outcome="stored"})"], seen[200]);
    EXPECT_EQ(m[R"(frog_rank_writes_total{kind="score",outcome="refused"})"], 5);
    EXPECT_EQ(m[R"(frog_rank_writes_total{kind="score",outcome="failed"})"], 3);
    EXPECT_EQ(m[R"(frog_rank_requests_total{route="write",status="200"})"], seen[200]);
    EXPECT_EQ(m[R"(frog_rank_requests_total{route="write",status="400"})"], 2);
    EXPECT_EQ(m[R"(frog_rank_requests_total{route="write",status="503"})"], 3);
    EXPECT_EQ(m[R"(frog_rank_refusals_total{reason="unknown field"})"], 2);
    EXPECT_EQ(m[R"(frog_rank_refusals_total{reason="form expected"})"], 1);
    EXPECT_EQ(m[R"(frog_rank_refusals_total{reason="score impossible for the jump count"})"], 1);
    EXPECT_EQ(m[R"(frog_rank_refusals_total{reason="post expected"})"], 1);
    EXPECT_EQ(m[R"(frog_rank_request_duration_seconds_count{route="write"})"], seen[200] + 5 + 3);
    EXPECT_EQ(m[R"(frog_rank_request_duration_seconds_bucket{route="write",le="+Inf"})"], seen[200] + 5 + 3);
    // Refused writes never reach the database.
    EXPECT_EQ(m[R"(frog_rank_database_call_duration_seconds_count{call="add"})"], seen[200] + 3);
    EXPECT_EQ(m["frog_rank_list_cache_hits_total"], 3);
    EXPECT_GE(m["frog_rank_open_connections"], 1);
    EXPECT_EQ(m[R"(frog_rank_pool_connections{state="in_use"})"], 0);
    // The game's port does not show them.
    EXPECT_EQ(getOnce(server.port(), "/metrics").status, 404);
    // The access log names the refused request by the id its reply carried, with the reason.
    std::string line;
    for (int k = 0; k < 40 && line.empty(); ++k) {
        std::istringstream lines(frogtest::readAll(dir.path() + "/access.log"));
        for (std::string l; std::getline(lines, l);)
            if (l.find("\"id\":\"" + id + "\"") != std::string::npos) line = l;
        if (line.empty()) std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(line.find("\"reason\":\"form expected\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"status\":415"), std::string::npos) << line;
}

TEST(serverFaults, afterPostgresRestartsNoWriteFails) {
    if (std::string why = frogtest::PgServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ServerOverPostgres rig("frog-robust-pgrestart");
    ASSERT_TRUE(rig.pg.ok()) << rig.pg.logs();
    ASSERT_TRUE(rig.server.start());
    {
        // More writers than pooled connections, so every connection has been used.
        Load warm(rig.server.port(), 6, false);
        ASSERT_TRUE(warm.waitForGoods(200, 20s));
    }
    // Restarted while the server is idle: every pooled connection is now dead, and nothing has tried one yet.
    ASSERT_TRUE(rig.pg.stopNow());
    ASSERT_TRUE(rig.pg.start());

    Load load(rig.server.port(), 6, false);
    EXPECT_TRUE(load.waitForGoods(300, 20s));
    load.stop();
    EXPECT_EQ(load.seen(0).serverErrors, 0) << "writes failed after PostgreSQL was back";
    EXPECT_EQ(load.seen(0).noReply, 0);
    EXPECT_EQ(load.seen(0).otherReplies, 0);
}

}  // namespace
