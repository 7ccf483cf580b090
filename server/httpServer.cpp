#include "httpServer.h"

#include "clientAddress.h"
#include "limits/connectionCaps.h"
#include "log.h"
#include "validate.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace frogrank {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Out of descriptors (or kernel memory): accepting again at once only fails again.
bool outOfDescriptors(const beast::error_code& ec) {
    // The same number can mean something else in another category, so the errno values are
    // compared only for system errors.
    if (ec.category() != boost::system::system_category()) return false;
    return ec.value() == EMFILE || ec.value() == ENFILE || ec.value() == ENOBUFS || ec.value() == ENOMEM;
}

}  // namespace

// A listening socket: the public one, or the metrics one that answers only
// /metrics and the health checks.
struct Listener {
    // The acceptor and its timer share one loop, so their handlers never run at the same time.
    // accept() keeps references to the Listener in its handlers, so it must stay at one address
    // while the loops run.
    Listener(asio::io_context& loop, bool internal) : acceptor(loop), pause(loop), internal(internal) {}
    tcp::acceptor acceptor;
    asio::steady_timer pause;  // while out of descriptors
    bool internal;
};

struct HttpServer::State {
    State(const Router& r, const Config& c, AccessLog& l, Metrics& m)
        : router(r), config(c), log(l), metrics(m), maxConnections(c.maxConnections ? c.maxConnections : 1'000'000),
          caps(c.maxConnectionsPerAddress, c.maxConnectionsPerPrefix), loops(makeLoops(c.threads)), workers(c.workers) {
        std::random_device random;
        char tag[16];
        std::snprintf(tag, sizeof tag, "%06x", random() & 0xffffff);
        idPrefix = tag;
    }

    // One loop per thread: a connection lives on one loop and never needs a lock. Each loop opens its
    // descriptors (epoll, its wake-up and timer) now, not at its first connection, so the start counts them.
    static std::vector<std::unique_ptr<asio::io_context>> makeLoops(size_t n) {
        std::vector<std::unique_ptr<asio::io_context>> v;
        for (size_t i = 0; i < std::max<size_t>(n, 1); ++i) {
            v.push_back(std::make_unique<asio::io_context>(1));
            asio::steady_timer opensTheLoop(*v.back());
        }
        return v;
    }

    const Router& router;
    const Config& config;
    AccessLog& log;
    Metrics& metrics;
    size_t maxConnections;  // set before run()
    ConnectionCaps caps;    // per address and per prefix; trusted proxies and the metrics port are not capped
    std::string idPrefix;   // tells this process's request ids from another's
    std::vector<std::unique_ptr<asio::io_context>> loops;
    size_t nextLoop = 0;
    // Touched only by the accepting loop (loop 0).
    std::vector<std::unique_ptr<Listener>> listeners;
    uint64_t nextSession = 0;
    ThrottledEvent acceptFailures{"warn", "accept_failed"};
    ThrottledEvent busyRefusals{"warn", "connections_refused"};
    asio::thread_pool workers;

    void accept(Listener& listener);
    void refuseBusy(tcp::socket& socket, const char* why);
    // Counts a new connection against the caps of its address (`counted` gets the keys to give back when it
    // closes); false when the address or its prefix holds its share already.
    bool admit(const tcp::socket& socket, bool internal, std::optional<AddressKeys>& counted);
};

namespace {

// One connection: read a request, answer it, repeat while kept alive.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpServer::State& server, bool internal, uint64_t serial,
            std::optional<AddressKeys> capped)
        : stream_(std::move(socket)), server_(server), internal_(internal), serial_(serial),
          capped_(std::move(capped)) {
        server_.metrics.connectionOpened();
        beast::error_code ec;
        auto remote = stream_.socket().remote_endpoint(ec);
        peer_ = ec ? std::string("unknown") : remote.address().to_string();
        stream_.socket().set_option(tcp::no_delay(true), ec);
    }

    ~Session() {
        if (capped_) server_.caps.release(*capped_);
        server_.metrics.connectionClosed();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The accept handler runs on loop 0 while the socket may belong to another loop, so the first
    // read is dispatched to the socket's own. This cannot move into the constructor, because
    // shared_from_this() needs the owning shared_ptr to exist.
    void start() {
        asio::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::read, shared_from_this()));
    }

private:
    void read() {
        // A Beast parser handles one message, so each request gets a new one. buffer_ is kept,
        // since it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(8 * 1024);
        parser_->body_limit(server_.config.maxBody);
        // The first request gets the read timeout; later ones may idle for the keep-alive time.
        auto wait = served_ == 0 ? server_.config.readTimeout : server_.config.keepAliveTimeout;
        // The deadline covers the whole read, so on a kept-alive connection the idle time and the
        // receiving of the next request share it. A keep-alive timeout of 0 still allows one
        // second.
        stream_.expires_after(std::chrono::seconds(std::max(wait, 1)));
        http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, size_t) {
        started_ = std::chrono::steady_clock::now();
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::connection_reset ||
            ec == asio::error::operation_aborted || ec == asio::error::eof) {
            return close();
        }
        if (ec) {
            // Malformed or oversized requests get a short answer and the connection ends.
            int status = ec == http::error::body_limit ? 413 : ec == http::error::header_limit ? 431 : 400;
            HttpRequest bad;
            bad.method = "?";
            bad.path = "?";
            bad.peer = peer_;
            bad.internal = internal_;
            return send(bad, HttpResponse{status, status == 413 ? "too large\n" : "bad request\n", "text/plain", {}},
                        false);
        }
        auto& msg = parser_->get();
        HttpRequest req;
        req.method = std::string(msg.method_string());
        req.target = std::string(msg.target());
        size_t mark = req.target.find('?');
        auto decoded = percentDecode(std::string_view(req.target).substr(0, mark), false);
        req.rawQuery = mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
        req.body = std::move(msg.body());
        req.peer = peer_;
        req.contentType = std::string(msg[http::field::content_type]);
        req.acceptEncoding = std::string(msg[http::field::accept_encoding]);
        req.forwardedFor = std::string(msg["X-Forwarded-For"]);
        req.ifNoneMatch = std::string(msg[http::field::if_none_match]);
        req.ifModifiedSince = std::string(msg[http::field::if_modified_since]);
        req.requestId = std::string(msg["X-Request-Id"]);
        req.internal = internal_;
        req.received = started_;
        bool keepAlive = msg.keep_alive() && served_ + 1 < server_.config.keepAliveMax;
        if (!decoded) return send(req, HttpResponse{400, "bad request\n", "text/plain", {}}, false);
        req.path = std::move(*decoded);

        if (!server_.router.waitsOnStore(req)) return send(req, respond(req), keepAlive);
        // Checked here; what waits (the database, a replay) goes off the network threads holding none of them,
        // and the reply comes back on this connection's strand.
        auto shared = std::make_shared<const HttpRequest>(std::move(req));
        respondLater(*shared, [self = shared_from_this(), shared, keepAlive](HttpResponse res) {
            asio::post(self->stream_.get_executor(), [self, shared, res = std::move(res), keepAlive]() mutable {
                self->send(*shared, std::move(res), keepAlive);
            });
        });
    }

    HttpResponse respond(const HttpRequest& req) {
        try {
            return server_.router.handle(req);
        } catch (const std::exception& e) { return failed(req, e); }
    }

    void respondLater(const HttpRequest& req, Router::Respond done) {
        auto toDatabase = [&workers = server_.workers](std::function<void()> step) {
            asio::post(workers, [step = std::move(step)] {
                try {
                    step();
                } catch (const std::exception& e) { logEvent("error", "handler_failed", {{"message", e.what()}}); }
            });
        };
        try {
            server_.router.handle(req, toDatabase, done);
        } catch (const std::exception& e) { done(failed(req, e)); }
    }

    // No stack trace or message of the failure reaches the client.
    static HttpResponse failed(const HttpRequest& req, const std::exception& e) {
        logEvent("error", "handler_failed", {{"path", req.path}, {"message", e.what()}});
        return HttpResponse{500, "error\n", "text/plain", {}};
    }

    void send(const HttpRequest& req, HttpResponse res, bool keepAlive) {
        auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_).count();
        server_.metrics.request(server_.router.routeOf(req), res.status, micros);
        std::string_view reason;
        if (res.status >= 400) {
            reason = reasonOf(res);
            if (res.status < 500) server_.metrics.refusal(reason);
        }
        bool logged = server_.log.enabled();
        std::string id;
        if (logged || res.status >= 400) {
            id = requestId(req);
            // An error reply names its request, so a report can be found in the log.
            if (res.status >= 400) res.headers.emplace_back("X-Request-Id", id);
        }
        if (logged) {
            server_.log.write(clientAddress(req.peer, req.forwardedFor, server_.config.trustedProxies), req.method,
                              req.path, res.status, res.stream ? res.stream->size() : res.body.size(), micros, reason,
                              id);
        }

        bool head = req.method == "HEAD";
        ++served_;
        stream_.expires_after(std::chrono::seconds(std::max(server_.config.writeTimeout, 1)));
        if (res.stream && !head) return sendFile(res, keepAlive);
        res_ = {};
        fillHead(res_, res, keepAlive);
        uint64_t bytes = res.stream ? res.stream->size() : res.body.size();
        res_.body() = head ? std::string() : std::move(res.body);
        res_.prepare_payload();
        if (res.status == 304) res_.erase(http::field::content_length);  // a 304 has no body to measure
        else if (head) res_.content_length(bytes);
        http::async_write(stream_, res_, beast::bind_front_handler(&Session::onWrite, shared_from_this(), keepAlive));
    }

    // A large file goes out from the open file, a piece at a time as the socket takes it.
    void sendFile(HttpResponse& res, bool keepAlive) {
        fileRes_ = {};
        fillHead(fileRes_, res, keepAlive);
        beast::file file;
        beast::error_code ec;
        file.native_handle(res.stream->release());
        fileRes_.body().reset(std::move(file), ec);
        if (ec) return close();
        fileRes_.prepare_payload();
        http::async_write(stream_, fileRes_,
                          beast::bind_front_handler(&Session::onWrite, shared_from_this(), keepAlive));
    }

    template <class Message>
    static void fillHead(Message& m, const HttpResponse& res, bool keepAlive) {
        m.version(11);
        m.result(static_cast<unsigned>(res.status));
        m.set(http::field::content_type, res.contentType);
        for (const auto& [name, value] : res.headers) m.set(name, value);
        m.keep_alive(keepAlive);
    }

    // The load balancer's id when it sends one, else this process's own:
    // a prefix, the connection's serial and the request's number on it.
    std::string requestId(const HttpRequest& req) const {
        if (!req.requestId.empty() && req.requestId.size() <= 64 &&
            req.requestId.find_first_not_of("0123456789abcdefABCDEFghijklmnopqrstuvwxyzGHIJKLMNOPQRSTUVWXYZ-_.") ==
                std::string::npos &&
            isTrustedProxy(req.peer, server_.config.trustedProxies))
            return req.requestId;
        char text[48];
        std::snprintf(text, sizeof text, "%s-%llx-%zx", server_.idPrefix.c_str(),
                      static_cast<unsigned long long>(serial_), served_);
        return text;
    }

    // Refusals and failures carry a one-line plain reason ("too many writes").
    static std::string_view reasonOf(const HttpResponse& res) {
        if (!res.contentType.starts_with("text/plain")) return res.status >= 500 ? "unavailable" : "refused";
        std::string_view body = res.body;
        // Without a line break find() returns npos and min() picks 60, so a long body is cut
        // there. The result is a view into res.body and must be used before that body is moved or
        // changed.
        body = body.substr(0, std::min<size_t>(body.find('\n'), 60));
        return body;
    }

    // The next read starts only after the whole reply is written, so requests sent back to back
    // are answered in order.
    void onWrite(bool keepAlive, beast::error_code ec, size_t) {
        if (ec || !keepAlive) return close();
        read();
    }

    // Errors are ignored, since the peer may be gone already. No new operation starts after this,
    // so the last shared_ptr is released and the session is destroyed.
    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.socket().close(ec);
    }

    beast::tcp_stream stream_;
    HttpServer::State& server_;
    bool internal_;
    uint64_t serial_;
    std::optional<AddressKeys> capped_;  // what it counts under in the per-address caps
    std::string peer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> res_;
    http::response<http::file_body> fileRes_;
    size_t served_ = 0;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace

void HttpServer::State::accept(Listener& listener) {
    auto& loop = *loops[nextLoop++ % loops.size()];
    listener.acceptor.async_accept(loop, [this, &listener](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !listener.acceptor.is_open()) return;
        if (ec) {
            acceptFailures.note(ec.message());
            if (outOfDescriptors(ec)) {
                // The waiting connections stay queued in the kernel; try again once some close.
                listener.pause.expires_after(std::chrono::milliseconds(100));
                listener.pause.async_wait([this, &listener](beast::error_code waitEc) {
                    if (!waitEc && listener.acceptor.is_open()) accept(listener);
                });
                return;
            }
        } else if (metrics.openConnections() >= maxConnections) {
            refuseBusy(socket, "over --max-connections");
        } else if (std::optional<AddressKeys> counted; !admit(socket, listener.internal, counted)) {
            refuseBusy(socket, "over --max-connections-per-address or --max-connections-per-prefix");
        } else {
            std::make_shared<Session>(std::move(socket), *this, listener.internal, ++nextSession, std::move(counted))
                ->start();
        }
        accept(listener);
    });
}

bool HttpServer::State::admit(const tcp::socket& socket, bool internal, std::optional<AddressKeys>& counted) {
    beast::error_code ec;
    auto remote = socket.remote_endpoint(ec);
    if (ec || internal) return true;
    std::string peer = remote.address().to_string();
    // A load balancer carries many players' connections: its own count only against --max-connections.
    if (isTrustedProxy(peer, config.trustedProxies)) return true;
    counted = caps.admit(peer);
    return counted.has_value();
}

void HttpServer::State::refuseBusy(tcp::socket& socket, const char* why) {
    // A fresh socket's send buffer is empty: this short reply goes out without waiting.
    static constexpr std::string_view busy =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 5\r\n"
        "Retry-After: 1\r\nConnection: close\r\n\r\nbusy\n";
    beast::error_code ec;
    socket.non_blocking(true, ec);
    socket.write_some(asio::buffer(busy.data(), busy.size()), ec);
    socket.shutdown(tcp::socket::shutdown_send, ec);
    socket.close(ec);
    metrics.refusal("busy");
    busyRefusals.note(why);
}

HttpServer::HttpServer(const Router& router, const Config& config, AccessLog& log, Metrics& metrics)
    : state_(std::make_unique<State>(router, config, log, metrics)) {}

HttpServer::~HttpServer() = default;

void HttpServer::limitConnections(size_t n) { state_->maxConnections = n; }

int HttpServer::bind(const std::string& address, int port, std::string& error) {
    return listen(address, port, false, error);
}

int HttpServer::bindMetrics(const std::string& address, int port, std::string& error) {
    return listen(address, port, true, error);
}

// Returns the bound port, or -1 with `error` set. Call it before run(), which starts accepting
// only on the listeners present at that moment.
int HttpServer::listen(const std::string& address, int port, bool internal, std::string& error) {
    beast::error_code ec;
    auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        error = "bad listen address " + address;
        return -1;
    }
    tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    auto listener = std::make_unique<Listener>(*state_->loops[0], internal);
    auto& a = listener->acceptor;
    a.open(endpoint.protocol(), ec);
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT. Each
    // step runs only if the one before worked, so ec keeps the first failure.
    if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(endpoint, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
        return -1;
    }
    // Asked from the socket because port 0 lets the system choose.
    int bound = a.local_endpoint().port();
    state_->listeners.push_back(std::move(listener));
    return bound;
}

void HttpServer::run() {
    for (auto& listener : state_->listeners) state_->accept(*listener);
    std::vector<std::thread> threads;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    // A loop without work returns from run() at once, so these guards keep idle loops going until
    // stop() ends them.
    for (auto& loop : state_->loops) keepRunning.push_back(asio::make_work_guard(*loop));
    // Loop 0 runs on the calling thread, so only the others need a thread.
    for (size_t i = 1; i < state_->loops.size(); ++i) threads.emplace_back([this, i] { state_->loops[i]->run(); });
    state_->loops[0]->run();
    for (auto& t : threads) t.join();
}

void HttpServer::stop() {
    // The stop path, front door first: each step settles what would otherwise reach the next one later.
    // 1. No new connections.
    std::promise<void> closed;
    asio::post(*state_->loops[0], [this, &closed] {
        beast::error_code ec;
        for (auto& listener : state_->listeners) {
            listener->acceptor.close(ec);
            listener->pause.cancel();
        }
        closed.set_value();
    });
    closed.get_future().wait();
    // 2. Recordings waiting for a replay are turned away; those playing hand their writes to the database threads.
    state_->router.drain();
    // 3. Writes at the database finish and hand their replies to the loops.
    state_->workers.join();
    // 4. The replies go out, then the loops end.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (auto& loop : state_->loops) loop->stop();
}

}  // namespace frogrank
