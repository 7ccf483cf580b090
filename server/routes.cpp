#include "routes.h"

#include "log.h"
#include "staticFiles.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace frogrank {
namespace {

constexpr const char* writePath = "/app/padrank/W_padrank.php";
constexpr const char* readPath = "/app/padrank/R_padrank.php";

void send(httplib::Response& res, const Reply& reply) {
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
}

bool isForm(const httplib::Request& req) {
    auto type = req.get_header_value("Content-Type");
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

// The level scripts carry "NAME=TIME" raw after "?"; the name must stay escaped.
std::string rawQuery(const httplib::Request& req) {
    size_t mark = req.target.find('?');
    return mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
}

thread_local std::chrono::steady_clock::time_point requestStart;

}  // namespace

std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    if (forwardedFor.empty() || std::find(trustedProxies.begin(), trustedProxies.end(), peer) == trustedProxies.end())
        return peer;
    size_t comma = forwardedFor.rfind(',');
    std::string last = comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1);
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    return last.empty() ? peer : last;
}

void installRoutes(httplib::Server& server, Service& service, const Config& config, AccessLog& log) {
    auto addressOf = [proxies = config.trustedProxies](const httplib::Request& req) {
        return clientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"), proxies);
    };

    server.Post(writePath, [&service, addressOf](const httplib::Request& req, httplib::Response& res) {
        if (!isForm(req)) return send(res, Reply{415, "form expected\n"});
        send(res, service.writeScore(req.body, addressOf(req)));
    });
    server.Post(readPath, [&service](const httplib::Request& req, httplib::Response& res) {
        if (!isForm(req)) return send(res, Reply{415, "form expected\n"});
        send(res, service.readScores(req.body));
    });
    for (const char* path : {writePath, readPath}) {
        server.Get(path, [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Allow", "POST");
            send(res, Reply{405, "post expected\n"});
        });
    }
    server.Get(R"(/app/qorv/(web6|web7|web8|web)\.php)",
               [&service, addressOf](const httplib::Request& req, httplib::Response& res) {
                   send(res, service.levelEntry(req.matches[1].str(), rawQuery(req), addressOf(req)));
               });
    server.Get("/healthz", [&service](const httplib::Request&, httplib::Response& res) {
        send(res, service.health());
    });
    if (!config.staticDir.empty()) {
        server.Get(".*", [root = config.staticDir](const httplib::Request& req, httplib::Response& res) {
            auto file = loadStatic(root, req.path, req.get_header_value("Accept-Encoding"));
            res.status = file.status;
            if (file.varies) res.set_header("Vary", "Accept-Encoding");
            if (!file.contentEncoding.empty()) res.set_header("Content-Encoding", file.contentEncoding);
            res.set_content(std::move(file.body), file.contentType.c_str());
        });
    }

    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) res.set_content(res.status == 404 ? "not found\n" : "refused\n", "text/plain");
    });
    // No stack trace or message of the failure reaches the client.
    server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        logEvent("error", "handler_failed", {{"path", req.path}, {"message", what}});
        res.status = 500;
        res.set_content("error\n", "text/plain");
    });
    if (log.enabled()) {
        server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
            requestStart = std::chrono::steady_clock::now();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server.set_logger([&log, addressOf](const httplib::Request& req, const httplib::Response& res) {
            auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                                requestStart)
                              .count();
            log.write(addressOf(req), req.method, req.path, res.status, res.body.size(), micros);
        });
    }

    // Replies go out as two writes (headers, body); without this the body waits for an ACK.
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(config.maxBody);
    server.set_read_timeout(config.readTimeout, 0);
    server.set_write_timeout(config.writeTimeout, 0);
    server.set_keep_alive_timeout(config.keepAliveTimeout);
    server.set_keep_alive_max_count(config.keepAliveMax);
    size_t threads = config.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
}

}  // namespace frogrank
