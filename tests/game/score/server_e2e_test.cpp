// The game's upload and ranking board against the real ranking server on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/watch_view.h"
#include "common/live_title.h"
#include "engine/core/format/number_format.h"
#include "engine/core/scene/camera_math.h"
#include "engine/platform/house_ads/house_ads.h"
#include "game/common/round_recording.h"
#include "game/round/lotusLeafCreat.h"
#include "game/score/scoreRank.h"
#include "game/score/scoreUpload.h"
#include "played_round.h"
#include "processes.h"
#ifdef FROG_GAME_TESTS_WITH_CURL
#include "engine/platform/curl/curl_http.h"
#endif

namespace fs = std::filesystem;

namespace {

// A plain HTTP/1.1 client over loopback sockets: each request is carried out whole on the next poll.
class LoopbackHttp : public engine::HttpClient {
public:
    // Only queues the request. The caller and the queue share the pending object, so the caller
    // sees the reply once poll has filled it in.
    std::shared_ptr<engine::HttpPending> send(engine::HttpRequest request) override {
        auto p = std::make_shared<engine::HttpPending>();
        p->request = std::move(request);
        queued_.push_back(p);
        return p;
    }
    // Blocks until the queued requests are finished. The reply is stored before done is set, so
    // done means that the reply can be read.
    void poll() override {
        for (auto& p : queued_) {
            p->reply = perform(p->request);
            p->done = true;
        }
        queued_.clear();
    }
    // Seconds to wait for a reply before giving up.
    int timeoutSeconds = 5;
    // The member form uses this client's timeout; the static one lets a test send a request of its
    // own without a client.
    engine::HttpReply perform(const engine::HttpRequest& r) const { return perform(r, timeoutSeconds); }
    static engine::HttpReply perform(const engine::HttpRequest& r, int timeout) {
        engine::HttpReply reply;
        // http://127.0.0.1:PORT/path
        const std::string prefix = "http://127.0.0.1:";
        // Any other address is refused before a socket is opened, so these tests cannot reach out
        // beyond this machine.
        if (r.url.rfind(prefix, 0) != 0) return fail(reply, "loopback only");
        size_t slash = r.url.find('/', prefix.size());
        int port = std::atoi(r.url.substr(prefix.size(), slash - prefix.size()).c_str());
        std::string path = slash == std::string::npos ? "/" : r.url.substr(slash);
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        // The limit holds for each recv call, not for the whole reply. A call that runs out of
        // time returns -1, which ends the read loop like a closed connection does.
        timeval tv{timeout, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return fail(reply, "connection refused");
        }
        // "Connection: close" matters: the read loop below knows the reply is complete only when
        // the server closes the connection.
        std::string head = r.method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        for (const auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
        if (r.method == "POST") head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        std::string out = head + "\r\n" + r.body;
        ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        // Collects header and body together until recv returns 0 or an error. If nothing came, the
        // check below reports "bad reply".
        std::string in;
        char buf[4096];
        for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) in.append(buf, static_cast<size_t>(n));
        close(fd);
        size_t split = in.find("\r\n\r\n");
        // Has to come before the status is read: it makes sure that the text is long enough for
        // the fixed offset below.
        if (in.rfind("HTTP/1.", 0) != 0 || split == std::string::npos) return fail(reply, "bad reply");
        // "HTTP/1.1 " is nine characters long, so the number starts at offset 9, and atoi stops at
        // the space after it.
        reply.status = std::atoi(in.c_str() + 9);
        // A status outside 200 to 299 leaves ok false but still keeps the status and the text; the
        // error text is set only when no valid reply came.
        reply.ok = reply.status >= 200 && reply.status < 300;
        reply.text = in.substr(split + 4);
        if (in.substr(0, split).find("chunked") != std::string::npos) reply.text = unchunk(reply.text);
        return reply;
    }

private:
    static engine::HttpReply& fail(engine::HttpReply& r, const char* why) {
        r.error = why;
        return r;
    }
    // Joins the pieces of a chunked body. Each starts with its size in hex on a line of its own:
    // in "5\r\nhello\r\n0\r\n\r\n" the size line ends at 1, five bytes are taken from 3, and the
    // next size is read at 1 + 2 + 5 + 2 = 10, where 0 ends the body.
    static std::string unchunk(const std::string& s) {
        std::string out;
        for (size_t at = 0;;) {
            size_t eol = s.find("\r\n", at);
            if (eol == std::string::npos) break;
            size_t n = std::strtoul(s.substr(at, eol - at).c_str(), nullptr, 16);
            // Also ends the loop when the size line holds no hex number, since strtoul returns 0
            // for it.
            if (n == 0) break;
            out += s.substr(eol + 2, n);
            at = eol + 2 + n + 2;
        }
        return out;
    }
    std::vector<std::shared_ptr<engine::HttpPending>> queued_;
};

// The game's own client when the test program links it; otherwise the loopback one above.
#ifdef FROG_GAME_TESTS_WITH_CURL
using GameHttp = engine::CurlHttp;
#else
using GameHttp = LoopbackHttp;
#endif

// The built server beside this test program, or the one named by FROG_RANK_BINARY.
std::string serverBinary() {
    // The variable wins over the search and its value is used as it stands.
    if (const char* env = std::getenv("FROG_RANK_BINARY")) return env;
    std::error_code ec;
    // If the link cannot be read the path is empty, the loop does not run, and the empty result
    // makes the tests skip. Otherwise the search climbs from the program's folder and stops before
    // the root.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    for (fs::path dir = self.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::exists(dir / "server" / "frog-rank")) return (dir / "server" / "frog-rank").string();
    return "";
}

// A ranking server of its own for one test, started by the constructor and stopped by the
// destructor. Its database lies in a fresh temporary folder, so scores of other tests cannot
// appear on its board.
struct Server {
    pid_t pid = -1;
    int port = 0;
    // Must stay before dir, which is set from it; members are set up in the order they are
    // declared.
    frogtest::TempDir folder{"frog-game-e2e"};
    fs::path dir = folder.path();
    explicit Server(const std::string& binary) {
        std::string portFile = (dir / "port").string(), db = "sqlite:" + (dir / "rank.db").string();
        // Port 0 lets the system choose a free port, so parallel runs do not collide. The server
        // writes the chosen number to the port file.
        pid = frogtest::spawn({binary, "--listen", "127.0.0.1", "--port", "0", "--port-file", portFile, "--db", db,
                               "--access-log", "off", "--write-rate", "0"},
                              (dir / "server.log").string());
        // Tries up to 1000 times with pauses of 10 ms, about ten seconds. The file may be missing
        // or still empty at first; if no number ever comes, port stays 0 and the test stops at its
        // own check.
        for (int k = 0; k < 1000 && port <= 0; ++k) {
            std::ifstream in(portFile);
            if (!(in >> port)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            // Waiting comes before reading the log, so the log is complete and no dead process is
            // left behind. The temporary folder is removed only after this body, when the members
            // are destroyed.
            waitpid(pid, &status, 0);
            std::string log = frogtest::readAll((dir / "server.log").string());
            EXPECT_EQ(frogtest::badEnding(status, log), "") << log;
        }
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// The real title scene in an engine whose requests really go out.
struct Game : test::LiveTitle<GameHttp> {
    explicit Game(const std::string& base) : LiveTitle(base, 1) {}
    // The result of find is used without a check, so the name must belong to an object in the
    // scene.
    engine::SceneObject& object(const std::string& name) { return *find(name); }

    std::string upload(const std::string& nowScore, int counter, const std::string& name) {
        return LiveTitle::upload(nowScore, counter, name, 60);
    }
};

TEST(serverEndToEnd, uploadsReachTheRealServerAndTheBoardReadsThemBack) {
    std::string binary = serverBinary();
    if (binary.empty()) GTEST_SKIP() << "frog-rank is not built (set FROG_RANK_BINARY)";
    Server server(binary);
    // Has to be checked before base() is used, since port 0 leads nowhere.
    ASSERT_GT(server.port, 0) << "frog-rank did not start";
    Game g(server.base());

    // The counter 57 is sent as 57 - 4 = 53 landings, which is the 053 in the stored lines below.
    EXPECT_EQ(g.upload("58973", 57, "Ann Lee"), "write completed..");
    EXPECT_EQ(g.upload("70000", 57, "a=b,c"), "write completed..");
    EXPECT_EQ(g.upload("700000", 57, "\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98"), "write completed..");
    EXPECT_EQ(g.upload("999999999", 57, "cheat"), "write fail..") << "above what 53 landings can score";

    // Reads the list without the game first, so a wrong board can be told from wrong data. The
    // lines come highest score first, not in upload order, the names are still escaped, and the
    // refused score is missing.
    engine::HttpRequest read;
    read.method = "POST";
    read.url = server.base() + "/app/padrank/R_padrank.php";
    read.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    read.body = engine::formBody({{"dataRead", "read"}});
    EXPECT_EQ(LoopbackHttp::perform(read, 5).text,
              "700000=%ea%b9%80%ec%b2%a0%ec%88%98,053\n70000=a%3db%2cc,053\n58973=Ann+Lee,053\n");

    // Calls the button's handlers directly in place of a touch; the read goes out on release.
    auto* button = g.object("btn_ScoreRank").behaviour<game::scoreRank>();
    button->onPress();
    button->onRelease();
    // The close control appears when loading has ended, well or badly, so the columns are compared
    // as well.
    g.stepUntil([&] { return g.object("btn_RankClose").activeSelf(); });
    EXPECT_TRUE(g.object("btn_RankClose").activeSelf());
    EXPECT_EQ(g.text("text_rankName"), "\n\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98\na=b,c\nAnn Lee");
    EXPECT_EQ(g.text("text_rankJump"), "\n53\n53\n53");
    EXPECT_EQ(g.text("text_rankScore"), "\n700,000\n70,000\n58,973");
}

// The screen point of a board row's bar, as a finger would tap it.
engine::Vec2 rowPoint(Game& g, int row) {
    engine::ScreenSize screen = g.engine->screen();
    int r = 0;
    for (engine::SceneObject* bar : g.object("rankViewObject").children()) {
        if (bar->clonedFrom() != "rankBar") continue;
        if (r++ == row) {
            engine::Vec3 s = engine::worldToScreen(g.object("scoreCam"), bar->position(), screen);
            return {s.x, s.y};
        }
    }
    ADD_FAILURE() << "no row " << row;
    return {};
}

// A tap on the best board's first row plays that round in place of the game, through the game's own watch
// bar, to the score the row shows.
TEST(serverEndToEnd, aTapOnTheFirstRowOfTheBoardPlaysItsRoundToTheScoreTheRowShows) {
    std::string binary = serverBinary();
    if (binary.empty()) GTEST_SKIP() << "frog-rank is not built (set FROG_RANK_BINARY)";
    Server server(binary);
    ASSERT_GT(server.port, 0) << "frog-rank did not start";
    // Plays a round and catches the form the game would send. Its fields are then posted
    // unchanged, with the recording in dataReplay, so the server gets the score together with the
    // round behind it.
    const replaytest::Upload played = replaytest::playAndUpload(7, 51);
    engine::HttpRequest write;
    write.method = "POST";
    write.url = server.base() + "/app/padrank/W_padrank.php";
    write.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    write.body = engine::formBody({{"dataCHK", played.form.at("dataCHK")},
                                   {"dataWrite", played.form.at("dataWrite")},
                                   {"dataReplay", played.form.at("dataReplay")}});
    ASSERT_EQ(LoopbackHttp::perform(write, 10).text, "good");

    Game g(server.base());
    // This score is sent without a recording and must land in the second row, so the tap on row 0
    // meets the recorded round.
    EXPECT_EQ(g.upload("58973", 57, "Bob"), "write completed..");
    g.step(2);  // the fresh title scene's starts
    engine::HouseAds banners;
    frameloop::WatchView view(
        g.registry, [&g](engine::World& w, int index) { return g.loader->build(w, index); },
        [&g] { return game::roundContent(*g.loader); }, banners);
    // Holds the view by reference, so the game must not be stepped once the view is gone.
    g.watch = [&view](const std::string& recording) { return view.begin(recording); };
    auto* button = g.object("btn_BestScoreRank").behaviour<game::scoreRank>();
    button->onPress();
    button->onRelease();
    g.stepUntil([&] { return g.object("btn_RankClose").activeSelf(); });
    ASSERT_EQ(g.text("text_rankName"), "\nAnn\nBob");
    // Cuts out the first row. In "\n123,456\n58,973" the second line break is at 8, so the 7
    // characters from 1 on are taken, giving "123,456".
    const std::string shown = g.text("text_rankScore").substr(1, g.text("text_rankScore").find('\n', 1) - 1);
    EXPECT_EQ(shown, engine::formatScore(std::stoi(played.nowScore)));

    // The app's frame while a round is watched: the game waits, its input goes to the bar.
    engine::Input& input = g.engine->input();
    const engine::ScreenSize screen = g.engine->screen();
    // Steps only the view and not the game, which therefore stands still while the round is shown.
    auto watchFrame = [&] { view.frame(input, screen, 1.0 / 60); };
    auto tapRow = [&] {
        g.step(1);  // the list takes touches from the frame after it is built
        engine::Vec2 at = rowPoint(g, 0);
        // One game frame passes between down and up so that the press is seen. After the release
        // the game is stepped until the recording has opened the view.
        input.pointerDown(at);
        g.step(1);
        input.pointerUp(at);
        return g.stepUntil([&] { return view.active(); });
    };
    // Left at once with the back key.
    ASSERT_TRUE(tapRow()) << g.text("text_rankStatus");
    // One frame is shown before the back key comes, so it is the running round that is left.
    watchFrame();
    input.backReleased();
    watchFrame();
    EXPECT_FALSE(view.active());
    // Again, three taps on "faster" make it eight times the pace it was played at, to its end, where the
    // score panel shows the total; a tap then goes back to the board.
    ASSERT_TRUE(tapRow()) << g.text("text_rankStatus");
    // Each tap doubles the speed. It is read right after the release, without another frame in
    // between.
    for (int speed : {2, 4, 8}) {
        input.pointerDown(view.fasterPoint(screen));
        watchFrame();
        input.pointerUp(view.fasterPoint(screen));
        EXPECT_EQ(view.player()->speed(), speed);
    }
    while (view.active() && !view.player()->finished()) watchFrame();
    // The view stays open at the end of the recording until the player leaves it.
    ASSERT_TRUE(view.active());
    EXPECT_EQ(view.player()->framesPlayed(), view.player()->frames());
    // The panel belongs to the view's own engine; the waiting game has a different world.
    const engine::SceneObject* total = view.engine().world().findActive("text_score");
    ASSERT_TRUE(total && total->label());
    EXPECT_EQ(total->label()->text, "Total score : " + shown);
    input.pointerDown(view.stopPoint(screen));
    watchFrame();
    EXPECT_FALSE(view.active());
    // The board is as it was, rows and all.
    g.step(30);
    EXPECT_EQ(g.text("text_rankName"), "\nAnn\nBob");
    EXPECT_EQ(g.text("text_rankStatus"), "");
}

// A loopback port of our own; with `listening` it takes connections but never answers them.
struct DeadPort {
    // The socket is made before the constructor body runs, which binds it at once.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    explicit DeadPort(bool listening) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        socklen_t len = sizeof addr;
        // The port in addr is still 0, so the system picks a free one; getsockname then tells
        // which.
        bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // When listening, the system itself completes connections although nobody calls accept, so
        // a client connects and then waits. Otherwise the socket is closed, connections to its
        // port are refused, and fd becomes -1 so that the destructor does not close it again.
        if (listening) listen(fd, 4);
        else close(fd), fd = -1;
    }
    ~DeadPort() {
        if (fd >= 0) close(fd);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

TEST(serverEndToEnd, anUnreachableOrSilentServerEndsTheUploadWithWriteFail) {
    // Refused connections fail at once, while the silent port ends only through the timeout; both
    // have to give the same status.
    for (bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "silent" : "unreachable");
        DeadPort dead(listening);
        Game g(dead.base());
#ifdef FROG_GAME_TESTS_WITH_CURL
        g.http.setTimeouts(1000, 1000);
#else
        // Shortens the wait from five seconds to one, as the silent case always uses it up.
        g.http.timeoutSeconds = 1;
#endif
        EXPECT_EQ(g.upload("58973", 57, "Ann"), "write fail..");
        // The bonus game is over even though the score was not stored.
        EXPECT_EQ(g.settings.getString("bonusGame"), "false");
    }
}

}  // namespace
