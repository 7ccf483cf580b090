// The game's own libcurl client, through the real title scene's ranking board and score upload, against a
// loopback server that is gone, silent, slow, or answers nonsense: the game says so on screen and goes on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/live_title.h"
#include "engine/platform/curl/curl_http.h"
#include "game/round/lotusLeafCreat.h"
#include "game/score/onlineText.h"
#include "game/score/scoreRank.h"
#include "game/score/scoreUpload.h"

namespace {

using namespace std::chrono_literals;

// `gone` and `hangUp` both send no answer, but `gone` refuses the connection, while `hangUp`
// accepts it, reads the request and closes.
enum class Way { gone, hangUp, slow, garbage, truncated, huge, error500, binary200, fine };

// Answers every request on 127.0.0.1 in one chosen way, one connection at a time, until it goes.
class BadServer {
public:
    // The port is left 0 in the zeroed address, so the kernel picks a free one and getsockname
    // reads it back. `gone` binds too, to get a real port number, then closes the socket so that
    // connections are refused. The thread starts last, once fd_ and port_ are set.
    explicit BadServer(Way way) : way_(way) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), len);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        if (way == Way::gone) {
            close(fd_);  // nothing listens there any more
            fd_ = -1;
            return;
        }
        listen(fd_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    // The join must come before the close, since serve() polls and accepts on fd_ until it sees
    // stop_.
    ~BadServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 50 ms limit lets the loop notice stop_; waiting in accept() with no client would
            // block the destructor's join for good.
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            // There is a single serving thread, so a client that stalls inside its request may
            // hold up each recv for two seconds at most.
            timeval tv{2, 0};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            bool upload = readRequest(c).find("W_padrank") != std::string::npos;
            answer(c, upload);
            close(c);
        }
    }
    // Reads up to the blank line, then as much body as Content-Length announces. With the blank
    // line found at 100 and a length of 20, want is 100 + 4 + 20 = 124 bytes. A Content-Length
    // found only after the headers is ignored and the body counts as empty. If the client closes
    // or stalls, the part received so far is returned.
    static std::string readRequest(int c) {
        std::string in;
        char buf[4096];
        size_t want = std::string::npos;
        while (want == std::string::npos || in.size() < want) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<size_t>(n));
            size_t head = in.find("\r\n\r\n");
            if (want == std::string::npos && head != std::string::npos) {
                size_t at = in.find("Content-Length: ");
                want = head + 4 + (at == std::string::npos || at > head ? 0 : std::stoul(in.substr(at + 16)));
            }
        }
        return in;
    }
    // send() may take only part of the text, so it repeats from where it stopped. MSG_NOSIGNAL
    // turns a write to a closed connection into an error; otherwise SIGPIPE could end the whole
    // test program.
    static void say(int c, const std::string& text) {
        for (size_t sent = 0; sent < text.size();) {
            ssize_t n = send(c, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;  // the client has given up
            sent += static_cast<size_t>(n);
        }
    }
    static std::string reply(const char* status, const std::string& body) {
        return std::string("HTTP/1.1 ") + status +
               "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    void answer(int c, bool upload) {
        const std::string goodBody = upload ? "good" : "58973=Ann+Lee,053\n";
        switch (way_) {
            case Way::gone:
            case Way::hangUp: return;
            // 60 sleeps of 50 ms make three seconds, against the client's limit of one. Checking
            // stop_ lets the destructor cut the wait short.
            case Way::slow:
                // Far past the client's time limit, then a proper answer nobody waits for any more.
                for (int k = 0; k < 60 && !stop_; ++k) std::this_thread::sleep_for(50ms);
                return say(c, reply("200 OK", goodBody));
            case Way::garbage: return say(c, "\x01\x02\xff SPAM SPAM\r\n\r\n%%%= not http at all\n");
            case Way::truncated:
                // Promises 1000 bytes but closes after the 9 of "58973=Ann", which looks like the
                // start of a proper row.
                return say(c, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n58973=Ann");
            // Each line has the shape of a proper row, so the size is what must get the reply
            // refused: 3 MiB against the 1 MiB (1 << 20) that Game gives its client.
            case Way::huge: {
                std::string body;
                while (body.size() < (3u << 20)) body += "1=flood,001\n";
                return say(c, reply("200 OK", body));
            }
            case Way::error500:
                // The page holds both the word "good" and a line shaped like a row, so a client
                // that ignored the status code could take it for success.
                return say(c, reply("500 Internal Server Error", "<html><body>good\n12=Ann,001\n</body></html>"));
            case Way::binary200: {
                std::string body;
                uint32_t x = 12345;
                for (int k = 0; k < 65536; ++k) {
                    x = x * 1103515245u + 12345u;
                    const char pick[] = {'\n', '=', ',', '%', '+', '9', '-', '\r'};
                    // x >> 29 leaves the top three bits, 0 to 7, so roughly three bytes in eight
                    // come from pick, which has the list's own separators, and the rest are
                    // arbitrary. The fixed starting value makes each run send the same body.
                    body += (x >> 29) < 3 ? pick[(x >> 8) & 7] : static_cast<char>(x >> 16);
                }
                return say(c, reply("200 OK", body));
            }
            case Way::fine: return say(c, reply("200 OK", goodBody));
        }
    }

    Way way_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The real title scene with the game's libcurl client, a one-second limit on every request.
struct Game : test::LiveTitle<engine::CurlHttp> {
    explicit Game(const std::string& base) : LiveTitle(base, 2, engine::CurlHttpDesc{1000, 1000, 1 << 20}) {}

    engine::SceneObject* object(const std::string& name) { return find(name); }
    bool active(const std::string& name) {
        auto* o = object(name);
        return o && o->activeSelf();
    }
    // Counts the clones of rankBar that sit directly under rankViewObject, so the template they
    // are copied from is left out.
    int boardRows() {
        int n = 0;
        for (const auto& o : engine->world().objects())
            if (o->clonedFrom() == "rankBar" && o->parent() && o->parent()->name() == "rankViewObject") ++n;
        return n;
    }
    // Opens the weekly board and waits for it to finish loading; the status line it ends with.
    std::string openBoard() {
        // Presses and releases the button through its behaviour, with a step between, then steps
        // until the close button shows and the loading bar is gone. The strings in angle brackets
        // stand in for a status line when the board could not be opened or never finished.
        auto* button = object("btn_ScoreRank");
        auto* rank = button ? button->behaviour<game::scoreRank>() : nullptr;
        if (!rank) return "<no board button>";
        rank->onPress();
        step(1);
        rank->onRelease();
        if (!stepUntil([&] { return active("btn_RankClose") && !active("loadingBar"); })) return "<still loading>";
        return text("text_rankStatus");
    }
    void closeBoard() {
        if (auto* close = object("btn_RankClose"))
            if (auto* rank = close->behaviour<game::scoreRank>()) {
                rank->onPress();
                rank->onRelease();
            }
        step(3);
    }
    std::string upload() { return LiveTitle::upload("58973", 57, "Ann Lee", 90); }
};

struct Case {
    Way way;
    const char* what;
    const char* boardStatus;  // the status line begins with this
    const char* uploadStatus;
};
// Both tests walk this table. The board's status is compared as a prefix, so "" accepts any status
// line; the upload's status must match in full.
const Case kCases[] = {
    {Way::gone, "nothing listening", "read fail.. connection refused", "write fail.."},
    {Way::hangUp, "hangs up without a word", "read fail.. connection lost", "write fail.."},
    {Way::slow, "answers after the time limit", "read fail.. timed out", "write fail.."},
    {Way::garbage, "answers bytes that are not HTTP", "read fail..", "write fail.."},
    {Way::truncated, "cuts its answer short", "read fail..", "write fail.."},
    {Way::huge, "answers three megabytes", "read fail.. reply too large", "write fail.."},
    {Way::error500, "answers 500 with a page", "read fail.. HTTP 500", "write fail.."},
    {Way::binary200, "answers 200 with random bytes", "", "write fail.."},
    {Way::fine, "answers properly", "", "write completed.."},
};

TEST(gameFaults, theBoardSaysWhyItHasNoListAndTheGameGoesOn) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        BadServer server(c.way);
        // Declared after the server, so the game and its HTTP client are destroyed first, while
        // the server still exists.
        Game g(server.base());
        std::string status = g.openBoard();
        EXPECT_EQ(status.rfind(c.boardStatus, 0), 0u) << status;
        if (c.way == Way::fine) {
            EXPECT_EQ(g.boardRows(), 1);
            EXPECT_EQ(g.text("text_rankName"), "\nAnn Lee");
        } else if (c.way != Way::binary200) {
            // Random bytes may happen to form lines that read as rows, so binary200 is held to no
            // row count.
            EXPECT_EQ(g.boardRows(), 0);
        }
        // Whatever arrived, what the board shows is valid text.
        std::string names = g.text("text_rankName");
        // Text that is already valid UTF-8 comes back unchanged, so equality shows that no broken
        // bytes reached the screen.
        EXPECT_EQ(game::online::validUtf8(names), names);
        g.closeBoard();
        EXPECT_TRUE(g.active("btn_ScoreRank")) << "the title did not come back";
        // A refused, cut or timed-out request must also be finished inside the client, not just
        // reported on screen.
        EXPECT_EQ(g.http.inFlight(), 0u);
    }
}

TEST(gameFaults, theUploadEndsWithWriteFailUnlessTheServerSaysGood) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        BadServer server(c.way);
        Game g(server.base());
        // Unlike the board, the upload gives no reason: all ways but `fine` must end in the same
        // "write fail.." text, even binary200 with its status of 200.
        EXPECT_EQ(g.upload(), c.uploadStatus);
        EXPECT_TRUE(g.active("btn_ScoreRank")) << "the title did not come back";
        EXPECT_EQ(g.http.inFlight(), 0u);
    }
}

}  // namespace
