// The real frog-rank on loopback, once over SQLite and once over PostgreSQL.

#include "harness.h"
#include "log.h"
#include "long_recording.h"
#include "rankList.h"
#include "score_form.h"
#include "store/store.h"
#include "validate.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

using namespace frogtest;

namespace {

constexpr const char* writePath = "/app/padrank/W_padrank.php";
constexpr const char* readPath = "/app/padrank/R_padrank.php";

// A status of 0 means no reply came at all, so a lost connection fails a check for 200 as well as
// a check for the 400 range.
struct Http {
    int status = 0;
    std::string body;
};

// Opens a new connection for each call and sends the body exactly as given, so any form escaping
// has to be done by the caller, as writeForm and formValue do. The type is a parameter so that one
// test can send a good upload under a wrong Content-Type.
Http post(int port, const std::string& path, const std::string& body,
          const std::string& type = "application/x-www-form-urlencoded") {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    auto res = client.Post(path.c_str(), body, type.c_str());
    return res ? Http{res->status, res->body} : Http{};
}

Http get(int port, const std::string& target, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    auto res = client.Get(target.c_str(), headers);
    return res ? Http{res->status, res->body} : Http{};
}

// One statement straight on the database, past frog-rank (as another program would).
bool execDirect(const std::string& database, const std::string& sql) {
    // The prefix decides the backend. The seven characters of "sqlite:" are cut off to leave the
    // file path; any other string goes to libpq whole, as a connection string.
    if (database.rfind("sqlite:", 0) == 0) {
        sqlite3* db = nullptr;
        // The statement runs only if the open succeeded. The close comes after both outcomes,
        // because SQLite usually hands out a handle even when opening fails, and closing a null
        // one does nothing.
        bool ok = sqlite3_open(database.substr(7).c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }
    PGconn* conn = PQconnectdb(database.c_str());
    PGresult* r = PQexec(conn, sql.c_str());
    // PGRES_COMMAND_OK is the result of a statement that returns no rows, so a SELECT would count
    // as a failure here. A failed connection needs no check of its own: PQexec then gives a null
    // or error result, whose status is not PGRES_COMMAND_OK.
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(conn);
    return ok;
}

// Keeps only the body, so no reply and an empty list both come back as "". Tests that poll with it
// compare the text and simply try again.
std::string readList(int port, const char* which) {
    return post(port, readPath, std::string("dataRead=") + which).body;
}

// Runs each TEST_P once per backend name. SetUp turns the name into database_, which the server,
// the operator commands and openDirect all receive, so they work on the same data.
class endToEnd : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            std::string why;
            cluster_ = PgCluster::shared(why);
            // Both macros below return from SetUp, leaving database_ empty. GoogleTest does not
            // run a test body after a skip or a fatal failure in SetUp, so no test sees that empty
            // value.
            if (!cluster_) {
                // CI installs PostgreSQL and runs as root; elsewhere say why.
                if (why.find("needs root") != std::string::npos) GTEST_SKIP() << why;
                FAIL() << why;
            }
            database_ = cluster_->createDatabase();
        } else {
            database_ = "sqlite:" + dir_.path() + "/rank.db";
        }
    }

    // Starts a server on the test's database with a write rate of 0, since tests send hundreds of
    // uploads from one address. It returns a value, so it can't use ASSERT, which needs a void
    // function; callers therefore assert ready() again before going on.
    std::unique_ptr<ServerProcess> startServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--db", database_, "--write-rate", "0", "--access-log", "off"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto server = std::make_unique<ServerProcess>(args, dir_.path());
        EXPECT_TRUE(server->ready()) << server->log();
        return server;
    }

    // Every name is stored.
    void expectStored(const std::set<std::string>& names) {
        // Reads through its own store and not through the server, so it also works after the
        // server has been killed. The check goes one way: a stored name that is missing from the
        // given set is no failure, since a write may be committed while its reply is lost.
        auto rows = openDirect()->recent(std::nullopt, 1'000'000);
        ASSERT_TRUE(rows);
        std::set<std::string> stored;
        for (const auto& e : *rows) stored.insert(e.name);
        for (const auto& name : names) EXPECT_TRUE(stored.contains(name)) << name << " got good but is gone";
    }

    // Opens the test's database beside any running server. It also migrates, so a test can call it
    // before the first server start and find the tables in place.
    std::unique_ptr<frogrank::Store> openDirect() {
        std::string error;
        auto store = frogrank::openStore(database_, {.pgPool = 1}, error);
        EXPECT_TRUE(store && store->migrate()) << error;
        return store;
    }

    // The servers are locals of the test bodies, so they are gone before this folder, which holds
    // their SQLite file and their web folder, is removed.
    TempDir dir_{"frog-rank-e2e"};
    PgCluster* cluster_ = nullptr;
    std::string database_;
};

TEST_P(endToEnd, writeThenReadReturnsTheGameLineFormatWithNamesAsSent) {
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    struct Upload {
        int score;
        const char* name;
        const char* jump;
    };
    // The names are already escaped, with lower-case hex digits, and the expected lists hold the
    // same text byte for byte. The uploads are not in score order, so the expected order, highest
    // first, must come from the server.
    for (auto u : {Upload{58973, "Ann+Lee", "053"}, Upload{393475, "%ed%95%9c%ea%b8%80", "099"},
                   Upload{70100, "a%3db%2cc", "100"}}) {
        auto reply = post(server->port(), writePath, writeForm(u.score, u.name, u.jump));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "good");
    }
    const std::string expected = "393475=%ed%95%9c%ea%b8%80,099\n70100=a%3db%2cc,100\n58973=Ann+Lee,053\n";
    // All three uploads were made just now, so the list of this week and the list of all time must
    // be the same.
    EXPECT_EQ(readList(server->port(), "readBest"), expected);
    EXPECT_EQ(readList(server->port(), "read"), expected);
    EXPECT_EQ(get(server->port(), "/healthz").status, 200);

    // A level result travels as name=time in the query of a GET. The reply's status alone doesn't
    // show that it was kept, so the row is counted in the database.
    auto level = get(server->port(), "/app/qorv/web6.php?Ann_Lee=75.5");
    EXPECT_EQ(level.status, 200);
    EXPECT_EQ(openDirect()->levelEntryCount(), 1);
}

TEST_P(endToEnd, weekListHoldsOnlyThisWeekWhileAllTimeListHoldsEverything) {
    {
        // The inner block closes this store before the server starts.
        auto store = openDirect();
        // Going back one whole week lands in the previous week whatever moment of the current week
        // the test runs in; going back a day would do so only on some days.
        int64_t lastWeek = frogrank::nowMicros() - frogrank::weekMicros;
        ASSERT_TRUE(store->add({900000, "Old", "120", 120}, lastWeek, "seed"));
        ASSERT_TRUE(store->add({80000, "Ann", "060", 60}, lastWeek, "seed"));
    }
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    // Ann's 70000 is lower than her 80000 of last week, so it must show in the week list but not
    // replace her best in the list of all time.
    ASSERT_EQ(post(server->port(), writePath, writeForm(70000, "Ann", "060")).body, "good");
    ASSERT_EQ(post(server->port(), writePath, writeForm(60000, "Bob", "060")).body, "good");

    EXPECT_EQ(readList(server->port(), "read"), "70000=Ann,060\n60000=Bob,060\n");
    // Ann's best is last week's; her lower entry of this week does not show twice.
    EXPECT_EQ(readList(server->port(), "readBest"), "900000=Old,120\n80000=Ann,060\n60000=Bob,060\n");
}

TEST_P(endToEnd, listsStopAtThreeHundredBestEntries) {
    {
        // Stored before the server starts: the lists are rebuilt from the database.
        auto store = openDirect();
        std::vector<frogrank::ScoreWrite> writes;
        // Gives p0 to p199 the scores 60000 to 60199. The uploads below continue the series up to
        // p304 with 60304, so name and score rise together and the expected ends of the list can
        // be read off the numbers.
        for (int i = 0; i < 200; ++i) writes.push_back({60000 + i, "p" + std::to_string(i), "060", 60});
        ASSERT_TRUE(store->addMany(writes, frogrank::nowMicros()));
    }
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    // These 105 uploads bring the total to 305. The list is full after p299, so each of the last
    // five must push out the lowest entry: p0 to p4 go and p5, with 60005, is the last one left.
    for (int i = 200; i < 305; ++i)
        ASSERT_EQ(post(server->port(), writePath, writeForm(60000 + i, "p" + std::to_string(i), "060")).body, "good");
    for (const char* which : {"read", "readBest"}) {
        std::string body = readList(server->port(), which);
        // Each entry ends with a line break, so counting line breaks counts entries.
        EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 300) << which;
        EXPECT_TRUE(body.starts_with("60304=p304,060\n")) << which;
        EXPECT_TRUE(body.ends_with("\n60005=p5,060\n")) << which;
    }
}

TEST_P(endToEnd, everyBadInputIsRefusedAndNothingIsStored) {
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    // An empty body marks a case that is sent as a GET, with its data in the path; the others are
    // posted.
    struct Case {
        const char* what;
        std::string path;
        std::string body;
    };
    const std::string jump = "060";
    // Where the harness's writeForm would not give the broken form, the body is spelled out by
    // hand. 2147483648 is one more than the largest signed 32-bit number, and the eleven-letter
    // name is one letter over the limit its label implies.
    std::vector<Case> cases{
        {"missing dataCHK", writePath, "dataWrite=" + formValue("70000=Ann,060")},
        {"missing dataWrite", writePath, "dataCHK=70000"},
        {"repeated dataCHK", writePath, "dataCHK=70000&" + writeForm(70000, "Ann", jump)},
        {"repeated dataWrite", writePath, writeForm(70000, "Ann", jump) + "&dataWrite=" + formValue("70000=Bob,060")},
        {"unknown field", writePath, writeForm(70000, "Ann", jump) + "&admin=1"},
        {"broken form escape", writePath, "dataCHK=70000&dataWrite=70000%3DAnn%2C06%"},
        {"non-numeric score", writePath, "dataCHK=7e4&dataWrite=" + formValue("7e4=Ann,060")},
        {"score with leading zero", writePath, "dataCHK=070000&dataWrite=" + formValue("070000=Ann,060")},
        {"score beyond 32 bits", writePath, "dataCHK=2147483648&dataWrite=" + formValue("2147483648=Ann,060")},
        {"check value differs", writePath, "dataCHK=70001&dataWrite=" + formValue("70000=Ann,060")},
        {"no name", writePath, writeForm(70000, "", jump)},
        {"eleven characters", writePath, writeForm(70000, "Abcdefghijk", jump)},
        {"not UTF-8", writePath, writeForm(70000, "%ff%fe", jump)},
        {"control character", writePath, writeForm(70000, "Ann%09Lee", jump)},
        {"raw equals sign", writePath, writeForm(70000, "Ann=Lee", jump)},
        {"raw comma", writePath, writeForm(70000, "Ann,Lee", jump)},
        {"raw line break", writePath, writeForm(70000, "Ann\nLee", jump)},
        {"upper-case escape", writePath, writeForm(70000, "Ann%2CLee", jump)},
        {"needless escape", writePath, writeForm(70000, "%41nn", jump)},
        {"raw space", writePath, writeForm(70000, "Ann Lee", jump)},
        {"jump not decimal", writePath, writeForm(70000, "Ann", "06a")},
        {"jump not padded", writePath, writeForm(70000, "Ann", "60")},
        {"no jump field", writePath, "dataCHK=70000&dataWrite=" + formValue("70000=Ann")},
        {"too few jumps to upload", writePath, writeForm(30000, "Ann", "049")},
        {"score the rules cannot reach", writePath, writeForm(364006, "Ann", "050")},
        {"read of an unknown list", readPath, "dataRead=readAll"},
        {"repeated dataRead", readPath, "dataRead=read&dataRead=readBest"},
        {"oversized body", writePath, writeForm(70000, "Ann", jump) + "&pad=" + std::string(40000, 'x')},
        {"level time not decimal", "/app/qorv/web6.php?Ann=1e5", ""},
        {"level time missing", "/app/qorv/web7.php?Ann=", ""},
        {"level name raw comma", "/app/qorv/web8.php?A,nn=12.5", ""},
        {"level name too long", "/app/qorv/web.php?Abcdefghijklm=12.5", ""},
        {"unknown level script", "/app/qorv/web9.php?Ann=12.5", ""},
    };
    // One server takes all the cases in turn, and the lists and tables are checked once after the
    // loop, so a single case that slipped through would show there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto reply = c.body.empty() ? get(server->port(), c.path) : post(server->port(), c.path, c.body);
        // Only 400 to 499 counts as a refusal. A crash or lost connection gives 0 and a server
        // error gives 500 or more, and both fail.
        EXPECT_GE(reply.status, 400);
        EXPECT_LT(reply.status, 500);
        EXPECT_NE(reply.body, "good");
    }
    // The same upload is accepted elsewhere in these tests; here only its Content-Type is
    // different.
    EXPECT_EQ(post(server->port(), writePath, writeForm(70000, "Ann", jump), "text/plain").status, 415);
    EXPECT_EQ(get(server->port(), writePath).status, 405);

    // The list shows what the server would serve and the counts show what the database holds, so
    // an entry that is stored but not listed is found too.
    EXPECT_EQ(readList(server->port(), "readBest"), "");
    auto store = openDirect();
    EXPECT_EQ(store->entryCount(), 0);
    EXPECT_EQ(store->levelEntryCount(), 0);
}

namespace {

// Eight writers, each write a new name, until the server has gone (or 20,000 writes); the names answered good.
class Writers {
public:
    // The prefix is captured by value because the threads go on after the constructor has
    // returned. They reach the shared members through this, which is why the destructor has to
    // join before the members go.
    Writers(int port, std::string prefix) {
        for (int t = 0; t < 8; ++t)
            threads_.emplace_back([this, port, prefix] {
                httplib::Client client("127.0.0.1", port);
                client.set_connection_timeout(2);
                client.set_read_timeout(10);
                // The atomic counter gives each number to one thread only, so no name is sent
                // twice: with the prefix "k" the names are k0, k1 and so on. That lets a stored
                // name stand for one particular write.
                for (int n = next_++; n < 20000; n = next_++) {
                    std::string name = prefix + std::to_string(n);
                    // Scores run from 60000 to 60999 and then repeat; only the name tells the
                    // writes apart.
                    auto res = client.Post(writePath, writeForm(60000 + n % 1000, name, "060"),
                                           "application/x-www-form-urlencoded");
                    // No reply means the server has gone, and the thread ends. The name is left
                    // out, because that write may or may not have been committed and nothing was
                    // promised for it.
                    if (!res) break;
                    // A name goes in only after its "good" has arrived, so the set holds just the
                    // writes that the server has promised to keep. Any other reply is passed over
                    // and the thread carries on with the next number.
                    if (res->body == "good") {
                        std::lock_guard lock(mutex_);
                        acknowledged_.insert(name);
                    }
                }
            });
    }
    ~Writers() { join(); }
    // Can be called twice, as when a test joins and the destructor follows, since a joined thread
    // is no longer joinable. It waits for the threads and does not stop them: called while the
    // server still runs, it lasts until all the numbers are used up.
    void join() {
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }
    // Until `enough` got good (or about thirty seconds).
    void waitForGoods(size_t enough) {
        // 3000 waits of 10 ms make the thirty seconds. Nothing tells the caller whether the number
        // was reached, so a test that depends on it must check the count itself.
        for (int i = 0; i < 3000 && acknowledged().size() < enough; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Returns a copy made under the lock, so callers can count or walk through it while the
    // writers are still adding names.
    std::set<std::string> acknowledged() {
        std::lock_guard lock(mutex_);
        return acknowledged_;
    }

private:
    std::atomic<int> next_{0};
    std::mutex mutex_;
    std::set<std::string> acknowledged_;
    std::vector<std::thread> threads_;
};

}  // namespace

TEST_P(endToEnd, killNineDuringWritesLosesNoWriteThatGotGood) {
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    Writers writers(server->port(), "k");
    // Kill once a good share of writes got through, with the writers still going.
    writers.waitForGoods(300);
    // The kill has to come before the join, because the writers end when their requests start to
    // fail.
    server->kill9();
    writers.join();
    // Turns a wait that ran out of time into a failure; with few or no names the check that
    // follows would prove little. After the join the set no longer changes.
    ASSERT_GE(writers.acknowledged().size(), 300u);
    expectStored(writers.acknowledged());

    // A restarted server serves what survived.
    auto again = startServer();
    ASSERT_TRUE(again->ready());
    EXPECT_FALSE(readList(again->port(), "readBest").empty());
}

TEST_P(endToEnd, aStopByTermOrInterruptExitsZeroWithWritesInFlightAndLosesNoneAcknowledged) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        auto server = startServer();
        ASSERT_TRUE(server->ready());
        // Both rounds use the same database, so the signal number is part of the names. Without
        // it, rows left by the first round could satisfy the check of the second.
        Writers writers(server->port(), "s" + std::to_string(signal) + "-");
        writers.waitForGoods(100);
        // The writers are still posting when the signal is sent, and are joined only once the
        // server has stopped.
        EXPECT_EQ(server->stop(signal), "") << server->log();
        writers.join();
        EXPECT_NE(server->log().find(R"("event":"stopped")"), std::string::npos) << server->log();
        expectStored(writers.acknowledged());
    }
}

TEST_P(endToEnd, operatorRemovesAndBansWhileTheServerRuns) {
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    for (auto [score, name] : {std::pair{90000, "Ann"}, {80000, "Cheat"}, {70000, "Bob"}})
        ASSERT_EQ(post(server->port(), writePath, writeForm(score, name, "060")).body, "good");

    std::string out;
    // The listing gives the entry's id, which the remove command below needs.
    ASSERT_EQ(runCommand({"list", "--db", database_, "--name", "Ann"}, out), 0) << out;
    ASSERT_NE(out.find("90000=Ann,060"), std::string::npos) << out;
    // Finds the entry, goes back to the line break before it and takes the text from there up to
    // the first tab, which is the id. If the entry is on the first line the search gives npos, and
    // adding 1 wraps it to 0, the start of the output.
    std::string annId = out.substr(out.find_last_of('\n', out.find("90000=Ann")) + 1);
    annId = annId.substr(0, annId.find('\t'));
    ASSERT_EQ(runCommand({"remove", annId, "--db", database_}, out), 0) << out;
    ASSERT_EQ(runCommand({"ban", "Cheat", "--db", database_}, out), 0) << out;

    // The server notices another process's change within a second or so;
    // the wait is longer only for a loaded machine.
    std::string body;
    // Polls for up to ten seconds, 200 times 50 ms, and leaves as soon as both changes show. The
    // check after the loop decides, so running out of time fails there.
    for (int i = 0; i < 200 && body != "70000=Bob,060\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        body = readList(server->port(), "readBest");
    }
    EXPECT_EQ(body, "70000=Bob,060\n");
    // The ban also has to stop new uploads, not just hide the old entry. This is sent after the
    // wait, when the server has had time to notice the ban.
    EXPECT_EQ(post(server->port(), writePath, writeForm(85000, "Cheat", "060")).status, 403);
}

TEST_P(endToEnd, staticFilesComeWithTheirTypesAndPrecompressedCopies) {
    std::filesystem::create_directories(dir_.path() + "/web");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the server starts.
    std::ofstream(dir_.path() + "/web/index.html") << "<html>frog</html>";
    std::ofstream(dir_.path() + "/web/game.wasm") << "wasm";
    // The copy is plain text and not real gzip data, so the body alone tells which of the two
    // files was sent.
    std::ofstream(dir_.path() + "/web/game.wasm.gz") << "gzipped";
    auto server = startServer({"--static", dir_.path() + "/web"});
    ASSERT_TRUE(server->ready());
    httplib::Client client("127.0.0.1", server->port());
    // Keeps the body as it came over the wire. The client would otherwise try to unpack "gzipped",
    // which is not valid gzip data.
    client.set_decompress(false);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "<html>frog</html>");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    auto packed = client.Get("/game.wasm", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(packed);
    // The type must be that of the file asked for, not that of the .gz copy which supplied the
    // bytes.
    EXPECT_EQ(packed->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(packed->body, "gzipped");
    // Vary keeps a cache from giving the packed copy to a client that didn't ask for gzip. With
    // no-cache a browser may keep the file but must ask again before using it, which is the
    // request tried next.
    EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_EQ(packed->get_header_value("Cache-Control"), "no-cache");
    // The browser's copy is still current: headers only.
    auto again = client.Get("/game.wasm",
                            {{"Accept-Encoding", "gzip"}, {"If-None-Match", packed->get_header_value("ETag")}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_EQ(again->body, "");
    EXPECT_EQ(again->get_header_value("ETag"), packed->get_header_value("ETag"));
    EXPECT_EQ(again->get_header_value("Vary"), "Accept-Encoding");
    // Sends the server's own Last-Modified value back, so the file counts as unchanged and only
    // the status is needed.
    auto since = client.Get("/", {{"If-Modified-Since", page->get_header_value("Last-Modified")}});
    ASSERT_TRUE(since);
    EXPECT_EQ(since->status, 304);
    // The game's own routes still win over the folder.
    EXPECT_EQ(readList(server->port(), "readBest"), "");
    EXPECT_EQ(get(server->port(), "/../etc/passwd").status, 404);
}

TEST(endToEndsqlite, aLoadBalancerSeenIPv4MappedOnADualStackSocketIsTrustedAndOneThatCannotBeIsNamed) {
    // The kernel lists its IPv6 addresses here; empty text means there are none and "::" could not
    // be listened on.
    if (readAll("/proc/net/if_inet6").empty()) GTEST_SKIP() << "no IPv6 here";
    TempDir dir("frog-rank-e2e");
    // Listening on "::", a connection from 127.0.0.1 shows as ::ffff:127.0.0.1; each player behind it has an
    // allowance of one write.
    ServerProcess server({"--db", "sqlite:" + dir.path() + "/rank.db", "--access-log", "off", "--listen",
                          "::", "--trust-proxy", "127.0.0.1", "--write-rate", "1", "--write-burst", "1"},
                         dir.path());
    ASSERT_TRUE(server.ready()) << server.log();
    httplib::Client client("127.0.0.1", server.port());
    auto write = [&](const char* player, const char* name) {
        auto res = client.Post(writePath, {{"X-Forwarded-For", player}}, writeForm(61000, name, "060"),
                               "application/x-www-form-urlencoded");
        return res ? res->status : 0;
    };
    EXPECT_EQ(write("198.51.100.1", "Ann"), 200);
    EXPECT_EQ(write("203.0.113.2", "Bob"), 200) << "another player behind the proxy has an allowance of their own";
    EXPECT_EQ(write("198.51.100.1", "Ann"), 429);
    EXPECT_EQ(server.log().find("trusted_proxy_never_matches"), std::string::npos) << server.log();

    // Proxies the socket can never see are named at start.
    ServerProcess misread({"--db", "sqlite:" + dir.path() + "/other.db", "--access-log", "off", "--trust-proxy",
                           "::1,nginx.internal,10.0.0.0/8"},
                          dir.path());
    // Such entries are reported in the log but do not keep the server from starting.
    ASSERT_TRUE(misread.ready()) << misread.log();
    for (const char* proxy : {R"("proxy":"::1")", R"("proxy":"nginx.internal")", R"("proxy":"10.0.0.0/8")"})
        EXPECT_NE(misread.log().find(proxy), std::string::npos) << proxy << "\n" << misread.log();
}

// VmRSS of a process, in KiB.
long residentKiB(pid_t pid) {
    std::string status = readAll("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmRSS:");
    // Skips the six characters of "VmRSS:"; atol then passes over the blanks and stops at the
    // unit. The result is -1 when the line is absent.
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

TEST(endToEndsqlite, aLargeFileGoesOutInPiecesSoClientsThatNeverReadHoldNoCopyOfIt) {
    TempDir dir("frog-rank-e2e");
    std::filesystem::create_directories(dir.path() + "/web");
    // 20 << 20 is 20 MiB, or 20,971,520 bytes.
    std::string big(20 << 20, '\0');
    // Repeats the letters a to w. A period of 23 does not divide any power of two, so a piece sent
    // from an offset that is wrong by a usual block size would not match.
    for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<char>('a' + k % 23);
    std::ofstream(dir.path() + "/web/big.data", std::ios::binary) << big;
    std::ofstream(dir.path() + "/web/.env") << "DB_PASSWORD=secret";
    ServerProcess server({"--db", "sqlite:" + dir.path() + "/rank.db", "--access-log", "off", "--static",
                          dir.path() + "/web", "--write-timeout", "30"},
                         dir.path());
    ASSERT_TRUE(server.ready()) << server.log();
    // Measured once the server is ready, so that only the growth caused by the stalled clients is
    // compared.
    long before = residentKiB(server.pid());
    {
        // Forty clients ask for 20 MB each and never read a byte.
        std::vector<std::unique_ptr<Connection>> stalled;
        // The vector keeps all forty connections open until the end of the block, through both the
        // measurement and the full download below.
        for (int k = 0; k < 40; ++k) {
            stalled.push_back(std::make_unique<Connection>(server.port()));
            ASSERT_TRUE(stalled.back()->send("GET /big.data HTTP/1.1\r\nHost: x\r\n\r\n"));
        }
        // Gives the server time to fill the socket buffers and come to a halt on each connection.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        long during = residentKiB(server.pid());
        // A copy for each client would add 40 times 20 MiB, or 800 MiB. The limit of 100 MiB
        // leaves about 2.5 MiB for each connection.
        EXPECT_LT(during - before, 100 * 1024) << "resident " << before << " KiB before, " << during << " KiB after";
        // Meanwhile the file comes whole to a client that reads.
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(30);
        auto res = client.Get("/big.data");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not 20 MiB of text.
        EXPECT_TRUE(res->body == big) << res->body.size() << " bytes";
    }
    // Dot-files are the server's, never the game's.
    for (const char* target : {"/.env", "/%2eenv", "/.git/config", "/sub/.htpasswd"}) {
        SCOPED_TRACE(target);
        // The request is written by hand so that the target arrives exactly as spelled; "/%2eenv"
        // is "/.env" with its dot escaped.
        std::string reply = rawExchange(server.port(), std::string("GET ") + target +
                                                           " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 404")) << reply.substr(0, 40);
        EXPECT_EQ(reply.find("secret"), std::string::npos);
    }
}

TEST_P(endToEnd, traversalPathsServeNothingOutsideTheWebFolder) {
    if (GetParam() != "sqlite") GTEST_SKIP() << "the web folder does not depend on the database";
    namespace fs = std::filesystem;
    fs::create_directories(dir_.path() + "/web");
    std::ofstream(dir_.path() + "/web/index.html") << "<html>frog</html>";
    std::ofstream(dir_.path() + "/secret.txt") << "secret";
    // The link's target is taken relative to the web folder, so it points at the secret file
    // beside that folder. The second link leads to the parent folder, which makes the same file
    // reachable as up/secret.txt.
    fs::create_symlink("../secret.txt", dir_.path() + "/web/leak.txt");
    fs::create_directory_symlink("..", dir_.path() + "/web/up");
    auto server = startServer({"--static", dir_.path() + "/web"});
    ASSERT_TRUE(server->ready());
    // Request targets as an attacker sends them (curl --path-as-is and worse).
    for (const char* target :
         {"//etc/passwd", "/%2fetc%2fpasswd", "/%2Fetc%2Fpasswd", "//proc/self/environ", "/../secret.txt",
          "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/.%2e/secret.txt", "/%252e%252e/secret.txt",
          "/..%5csecret.txt", "/leak.txt", "/up/secret.txt", "/up/../secret.txt", "/index.html%00.txt",
          "/./../secret.txt", "/%c0%ae%c0%ae/secret.txt", "/web/../../secret.txt"}) {
        // Some targets depend on how often they are decoded: %252e becomes %2e after one pass and
        // a dot only after two, while %c0%ae is an overlong UTF-8 spelling of a dot.
        SCOPED_TRACE(target);
        std::string reply = rawExchange(server->port(), std::string("GET ") + target +
                                                            " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 404") || reply.starts_with("HTTP/1.1 400")) << reply;
        // The word is both the file's content and part of many targets, so a reply that merely
        // repeats the target fails as well. "root:" is how /etc/passwd normally begins.
        EXPECT_EQ(reply.find("secret"), std::string::npos);
        EXPECT_EQ(reply.find("root:"), std::string::npos);
    }
    // Shows that the folder really is being served, so the refusals above do not come from a
    // server that answers nothing.
    EXPECT_TRUE(rawExchange(server->port(), "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                    .starts_with("HTTP/1.1 200"));
}

TEST_P(endToEnd, twoInstancesOverOneDatabaseReturnTheSameLists) {
    if (GetParam() != "postgresql") GTEST_SKIP() << "instances share a database through PostgreSQL";
    auto a = startServer();
    auto b = startServer();
    ASSERT_TRUE(a->ready() && b->ready());
    for (int i = 0; i < 40; ++i) {
        int port = i % 2 ? b->port() : a->port();
        // The 40 writes use 25 names, so n0 to n14 are written twice. As 25 is odd, the second
        // write goes to the other instance: n0 gets 60000 through a at i = 0 and 60425 through b
        // at i = 25. Each list must still show the name once.
        ASSERT_EQ(post(port, writePath, writeForm(60000 + i * 37 % 500, "n" + std::to_string(i % 25), "060")).body,
                  "good");
    }
    // Each instance hears of the other's writes as they commit.
    for (const char* which : {"read", "readBest"}) {
        std::string fromA = readList(a->port(), which), fromB = readList(b->port(), which);
        // Waits up to ten seconds for the lists to agree. They could agree while both are still
        // incomplete, which is why the 25 entries are counted afterwards.
        for (int i = 0; i < 500 && fromA != fromB; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            fromA = readList(a->port(), which);
            fromB = readList(b->port(), which);
        }
        EXPECT_EQ(fromA, fromB) << which;
        EXPECT_EQ(std::count(fromA.begin(), fromA.end(), '\n'), 25) << which;
    }
    std::string out;
    ASSERT_EQ(runCommand({"ban", "n3", "--db", database_}, out), 0) << out;
    // Both instances hear the operator's change; each rebuilds on its own.
    std::string fromA, fromB;
    for (int i = 0; i < 500; ++i) {
        fromA = readList(a->port(), "readBest");
        fromB = readList(b->port(), "readBest");
        // In a list line the name stands between "=" and ",", so this matches the whole name and
        // not part of another. Both lists must have dropped it before the loop ends early.
        if (fromA.find("=n3,") == std::string::npos && fromB.find("=n3,") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // With n3 missing from b and both lists equal, it is missing from a too.
    EXPECT_EQ(fromB.find("=n3,"), std::string::npos);
    EXPECT_EQ(fromA, fromB);
}

TEST_P(endToEnd, operatorFindsRemovesAndBansByAddressWithEveryChangeAudited) {
    auto server = startServer();
    ASSERT_TRUE(server->ready());
    for (auto [score, name] : {std::pair{90000, "noname"}, {80000, "noname"}})
        ASSERT_EQ(post(server->port(), writePath, writeForm(score, name, "060")).body, "good");
    {
        auto store = openDirect();
        // Bob is stored without going through the server and no address is given for him, so the
        // commands that work by address must leave him alone.
        ASSERT_TRUE(store->addMany({frogrank::ScoreWrite{70000, "Bob", "060", 60}}, frogrank::nowMicros()));
    }
    std::string out;
    ASSERT_EQ(runCommand({"list", "--db", database_, "--addr", "127.0.0.0/8"}, out), 0) << out;
    // The operator's listing shows both entries of "noname", while the players' list would show
    // only the better one.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_NE(out.find("\t127.0.0.1\t90000=noname,060\n"), std::string::npos) << out;

    ASSERT_EQ(runCommand({"ban", "--addr", "127.0.0.1", "--db", database_, "--by", "alice"}, out), 0) << out;
    int status = 0;
    // Each round is a real upload, so those sent before the ban takes effect may be stored. The
    // loop ends with the first 403.
    for (int i = 0; i < 200 && status != 403; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        status = post(server->port(), writePath, writeForm(60000, "Dee", "060")).status;
    }
    EXPECT_EQ(status, 403);

    // Writes sent before the server saw the ban were stored: they go too.
    ASSERT_EQ(runCommand({"remove", "--addr", "127.0.0.0/8", "--db", database_, "--by", "alice"}, out), 0) << out;
    ASSERT_EQ(runCommand({"list", "--db", database_}, out), 0) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    std::string body;
    for (int i = 0; i < 200 && body != "70000=Bob,060\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        body = readList(server->port(), "readBest");
    }
    EXPECT_EQ(body, "70000=Bob,060\n");

    ASSERT_EQ(runCommand({"audit", "--db", database_}, out), 0) << out;
    // The removal is logged with the range as typed, while the single banned address is logged as
    // a range of one, with /32.
    EXPECT_NE(out.find("\talice\tremove entries from 127.0.0.0/8: "), std::string::npos) << out;
    EXPECT_NE(out.find("\talice\tban address 127.0.0.1/32\n"), std::string::npos) << out;
}

TEST_P(endToEnd, aSchemaNewerThanTheProgramIsRefusedWithAMessage) {
    // Called only for its migration, which creates the schema_version row that the next statement
    // raises. The returned store is closed at once.
    openDirect();
    // As a later frog-rank would leave it.
    ASSERT_TRUE(execDirect(database_, "UPDATE schema_version SET version = version + 1"));
    std::string out;
    EXPECT_EQ(runCommand({"migrate", "--db", database_}, out), 1);
    EXPECT_NE(out.find("newer than this frog-rank"), std::string::npos) << out;
    // Started directly and not through startServer, which would report a failure when the server
    // does not become ready.
    ServerProcess server({"--db", database_}, dir_.path());
    EXPECT_FALSE(server.ready());
    EXPECT_NE(server.log().find("newer than this frog-rank"), std::string::npos) << server.log();
}

TEST(endToEndsqlite, aSecondServerOnOneSqliteFileIsRefusedButOperatorCommandsRun) {
    TempDir dir("frog-rank-e2e");
    std::string db = "sqlite:" + dir.path() + "/rank.db";
    ServerProcess first({"--db", db}, dir.path());
    ASSERT_TRUE(first.ready()) << first.log();
    // The first server is still running here and holds the file, so the refusal must come at start
    // and be explained in the log.
    ServerProcess second({"--db", db}, dir.path());
    EXPECT_FALSE(second.ready());
    EXPECT_NE(second.log().find("another frog-rank server is using"), std::string::npos) << second.log();
    std::string out;
    EXPECT_EQ(runCommand({"list", "--db", db}, out), 0) << out;
    // Once the first has stopped, the file is free again.
    EXPECT_EQ(first.stop(), "") << first.log();
    ServerProcess third({"--db", db}, dir.path());
    EXPECT_TRUE(third.ready()) << third.log();
}

TEST(endToEndsqlite, refusalsCountUnderTheServersOwnReasonsWhateverTextTheUploadCarries) {
    TempDir dir("frog-rank-e2e");
    int metricsPort = freePort();
    ServerProcess server({"--db", "sqlite:" + dir.path() + "/rank.db", "--write-rate", "0", "--access-log", "off",
                          "--replay-threads", "2", "--metrics-listen", "127.0.0.1:" + std::to_string(metricsPort)},
                         dir.path());
    ASSERT_TRUE(server.ready()) << server.log();
    // Each refusal's reply names the start value the recording asked for: 64 names, none of them UTF-8.
    for (int k = 0; k < 64; ++k) {
        // The bytes ff and fe never occur in UTF-8, the number makes each name different, and the
        // quote, brace and line break would end a label and its line in the metrics text if they
        // were copied there.
        std::string name = "\xff\xfe" + std::to_string(k) + "\"}\n";
        auto reply = post(server.port(), writePath,
                          writeForm(61000, "Ann", "050") + "&dataReplay=" + startValueField(name));
        ASSERT_EQ(reply.status, 422) << reply.body;
    }
    std::string scrape = get(metricsPort, "/metrics").body;
    // All 64 refusals must add up under one fixed reason, however different the names were.
    EXPECT_NE(scrape.find("frog_rank_refusals_total{reason=\"start value not allowed\"} 64\n"), std::string::npos)
        << scrape;
    EXPECT_EQ(scrape.find('\xff'), std::string::npos) << "a client's bytes reached the scrape";
    size_t labels = 0;
    // Counts the refusal lines. Stepping one character on after each match keeps find from
    // returning the same place again. One line in total means that no upload added a reason of its
    // own.
    for (size_t at = 0; (at = scrape.find("frog_rank_refusals_total{", at)) != std::string::npos; ++at) ++labels;
    EXPECT_EQ(labels, 1u) << scrape;
}

// The last argument uses the parameter itself as the end of each test's name, so results read as
// sqlite or postgresql and not as 0 or 1. GoogleTest allows only letters, digits and underscores
// there.
INSTANTIATE_TEST_SUITE_P(backends, endToEnd, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
