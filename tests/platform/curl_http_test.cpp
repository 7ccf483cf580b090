/*
 * Tests the HTTP client against a real server on the loopback address, whose routes answer well,
 * fail, dawdle or send too much. A request hands back a pending object at once, and only later
 * polls fill it in, so the tests poll with short sleeps until it is done. Limits are set small
 * enough in the first test for the slow and large routes to exceed them.
 */
#include "engine/platform/curl/curl_http.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// A loopback server in the test process, on a free port.
class LocalServer {
public:
    LocalServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("good", "text/plain"); });
        server_.Get("/fail", [](const httplib::Request&, httplib::Response& r) {
            r.status = 500;
            r.set_content("broken", "text/plain");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
            // Longer than both 1000 and 500 in the first test's client settings, and long enough
            // for a quick post to overtake it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            r.set_content("late", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            // 2 << 20 is 2 MiB, twice the cap of 1 << 20 that the first test sets.
            r.set_content(std::string(2 << 20, 'x'), "text/plain");
        });
        // No length up front: the cap must stop the transfer while it streams.
        server_.Get("/bigstream", [](const httplib::Request&, httplib::Response& r) {
            // Called again with a growing offset: 64 KiB each time, so a full transfer takes 64
            // writes to reach 4 MiB before done ends it.
            r.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                std::string chunk(64 << 10, 'y');
                if (offset >= (4u << 20)) sink.done();
                else sink.write(chunk.data(), chunk.size());
                return true;
            });
        });
        server_.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
            // Sends back the content type and the raw body, so the test can see the encoding that
            // was put on the wire.
            r.set_content(q.get_header_value("Content-Type") + "|" + q.body, "text/plain");
        });
        // Binding before the thread starts makes the port known to url(). Listening blocks, so it
        // gets the thread, and the constructor waits until the server is running.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        // The stop must come first: the thread's function returns only once listening ends, so
        // joining earlier would wait forever.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A port nobody listens on: bound, then closed.
int closedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, which asks the system for a free one; getsockname then reads
    // back which it chose.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// Polls like the frame loop does, until the reply is in.
void pollUntilDone(engine::CurlHttp& http, const engine::HttpPending& p) {
    // At most 1000 rounds of 5 ms sleeps, roughly five seconds, so a reply that never comes fails
    // a check instead of hanging the test.
    for (int frame = 0; frame < 1000 && !p.done; ++frame) {
        http.poll();
        if (!p.done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST(CurlHttp, eachReplyReachesItsStateOnALaterPoll) {
    LocalServer server;
    engine::CurlHttp http({1000, 500, 1 << 20});
    struct Case {
        std::string url;
        bool ok;
        int status;
        const char* text;
        const char* error;
    };
    // An HTTP error keeps its status and body, while a refused or timed-out request has status 0
    // and no text. A reply over the cap keeps its 200, but the part already received is dropped.
    for (const auto& c : std::vector<Case>{
             {server.url("/ok"), true, 200, "good", ""},
             {server.url("/fail"), false, 500, "broken", "HTTP 500"},
             {"http://127.0.0.1:" + std::to_string(closedPort()) + "/ok", false, 0, "", "connection refused"},
             {server.url("/slow"), false, 0, "", "timed out"},
             {server.url("/big"), false, 200, "", "reply too large"},
             {server.url("/bigstream"), false, 200, "", "reply too large"},
         }) {
        SCOPED_TRACE(c.url);
        auto p = http.get(c.url);
        // Even a refused connection may not be reported from inside get; callers can rely on the
        // reply arriving through poll.
        EXPECT_FALSE(p->done);
        pollUntilDone(http, *p);
        ASSERT_TRUE(p->done);
        EXPECT_EQ(p->reply.ok, c.ok);
        EXPECT_EQ(p->reply.status, c.status);
        EXPECT_EQ(p->reply.text, c.text);
        EXPECT_EQ(p->reply.error, c.error);
        // A successful reply has no error text, and for that describeFailure answers "no reply".
        EXPECT_EQ(engine::describeFailure(p->reply), c.ok ? "no reply" : c.error);
    }
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST(CurlHttp, postsAFormAndRunsRequestsSideBySide) {
    LocalServer server;
    engine::CurlHttp http;
    auto slow = http.get(server.url("/slow"));
    auto form = http.postForm(server.url("/echo"), {{"name", "개구리 frog"}, {"score", "1200"}});
    pollUntilDone(http, *form);
    ASSERT_TRUE(form->done);
    // The quick post finished while the slow one is still on its way.
    EXPECT_FALSE(slow->done);
    EXPECT_TRUE(form->reply.ok);
    // Each Hangul syllable is three UTF-8 bytes, so 개 becomes %EA%B0%9C; the space becomes a plus
    // sign, and the fields keep their order.
    EXPECT_EQ(form->reply.text, "application/x-www-form-urlencoded|name=%EA%B0%9C%EA%B5%AC%EB%A6%AC+frog&score=1200");
    pollUntilDone(http, *slow);
    EXPECT_EQ(slow->reply.text, "late");
}

TEST(CurlHttp, loadsTheNetworkLibraryOnlyWithTheFirstRequest) {
    auto loaded = [] {
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does
        // not load it. A handle found this way still adds a reference, which dlclose gives back.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
        if (lib) dlclose(lib);
        return lib != nullptr;
    };
    // Each test runs in a process of its own: nothing has loaded it before this one.
    engine::CurlHttp http;
    // Neither creating the client, polling with nothing under way nor asking ok() may bring the
    // library in.
    http.poll();
    EXPECT_TRUE(http.ok());
    EXPECT_FALSE(loaded());
    LocalServer server;
    auto p = http.get(server.url("/ok"));
    pollUntilDone(http, *p);
    EXPECT_EQ(p->reply.text, "good");
    EXPECT_TRUE(loaded());
}
