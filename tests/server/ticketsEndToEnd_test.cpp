// Two real frog-rank instances over one PostgreSQL, given one round ticket key in their environment.

#include "harness.h"
#include "score_form.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "played_round.h"
#include "replay/round_replay.h"

using namespace frogtest;

namespace {

// The environment file's line for this test's processes, gone with the test.
struct TicketKeyInEnvironment {
    // The last argument 1 replaces a value that is already set, so the test does not depend on the
    // environment it is run from.
    TicketKeyInEnvironment() { setenv("FROG_RANK_TICKET_KEY", ("e2e:" + std::string(64, '7')).c_str(), 1); }
    // Removes the variable altogether; an earlier value is not put back.
    ~TicketKeyInEnvironment() { unsetenv("FROG_RANK_TICKET_KEY"); }
};

// Sets `status` to 0 and returns an empty body when no reply came, so a lost connection shows up
// as a failed comparison.
std::string post(int port, const char* path, const std::string& body, int& status) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10);
    auto res = client.Post(path, body, "application/x-www-form-urlencoded");
    status = res ? res->status : 0;
    return res ? res->body : std::string();
}

// The score is the one the played round reports, and its recording is appended as the round's form
// already holds it, without encoding it again.
std::string upload(int port, const replaytest::Upload& u, const std::string& name, int& status) {
    return post(port, "/app/padrank/W_padrank.php",
                writeForm(std::stoi(u.nowScore), name, "051") + "&dataReplay=" + u.form.at("dataReplay"), status);
}

}  // namespace

TEST(endToEndpostgresql, twoInstancesWithOneKeyTakeEachOthersTicketsAndATicketRanksOnceAcrossThem) {
    std::string why;
    PgCluster* cluster = PgCluster::shared(why);
    // Only the lack of root skips the test; any other reason for having no cluster fails it.
    if (!cluster && why.find("needs root") != std::string::npos) GTEST_SKIP() << why;
    ASSERT_TRUE(cluster) << why;
    TempDir dir("frog-rank-tickets");
    // Must come before the two servers, which take the key from the environment they are started
    // with.
    TicketKeyInEnvironment key;
    // createDatabase runs once here, so both instances and the later list command use the same
    // database.
    std::vector<std::string> args{"--db", cluster->createDatabase(), "--write-rate", "0", "--access-log", "off"};
    ServerProcess a(args, dir.path()), b(args, dir.path());
    ASSERT_TRUE(a.ready() && b.ready()) << a.log() << b.log();

    int status = 0;
    // Read before either ticket is asked for.
    const auto dealt = std::chrono::steady_clock::now();
    std::string fromA = post(a.port(), "/app/padrank/T_padrank.php", "dataTicket=round", status);
    ASSERT_EQ(status, 200) << fromA;
    std::string fromB = post(b.port(), "/app/padrank/T_padrank.php", "dataTicket=round", status);
    ASSERT_EQ(status, 200) << fromB;
    // A program taps each round through at once; a player takes as long as the round plays, and so does this
    // test before it uploads.
    const auto roundA = replaytest::playAndUpload(7, 51, replaytest::Play{FROG_CONTENT_DIR, fromA, 60});
    const auto roundB = replaytest::playAndUpload(8, 51, replaytest::Play{FROG_CONTENT_DIR, fromB, 60});
    // Another round played on A's ticket, so it shares only the ticket with roundA.
    const auto again = replaytest::playAndUpload(9, 51, replaytest::Play{FROG_CONTENT_DIR, fromA, 60});
    replay::Replayer replayer(FROG_CONTENT_DIR);
    // The longest of the three rounds, so that one wait covers them all.
    double played = 0;
    for (const auto* u : {&roundA, &roundB, &again})
        played = std::max(played, replayer.playField(u->form.at("dataReplay")).afterTicket);
    // A longest round of 12.3 seconds waits until 12.8 seconds after `dealt`; the half second also
    // covers the fraction lost in the cast.
    std::this_thread::sleep_until(dealt + std::chrono::milliseconds(static_cast<int64_t>(played * 1000) + 500));

    // Each ticket is used at the instance that did not deal it.
    EXPECT_EQ(upload(b.port(), roundA, "Ann", status), "good");
    EXPECT_EQ(upload(a.port(), roundB, "Bob", status), "good");
    EXPECT_EQ(upload(b.port(), again, "Cid", status), "ticket already used\n");
    EXPECT_EQ(status, 422);
    std::string listed;
    // Reads the result from the database through the list command, not from either server.
    ASSERT_EQ(runCommand({"list", "--db", args[1]}, listed), 0) << listed;
    EXPECT_NE(listed.find("=Ann,051\tverified"), std::string::npos) << listed;
    EXPECT_NE(listed.find("=Bob,051\tverified"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Cid"), std::string::npos) << listed;
}
