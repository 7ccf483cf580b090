#pragma once
// The route table: each route's port, path, methods and body, what it counts
// under in the metrics, and its handler, a thin adapter over a Service function.
// Works on plain request and reply values, so tests can call it without sockets.

#include "accessLog.h"
#include "config.h"
#include "metrics.h"
#include "service.h"
#include "staticFiles.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace frogrank {

struct HttpRequest {
    std::string method;    // "GET", "POST", ...
    std::string target;    // as sent: path and query
    std::string path;      // decoded path
    std::string rawQuery;  // after "?", not decoded
    std::string body;
    std::string peer;  // the connecting address
    std::string contentType;
    std::string acceptEncoding;
    std::string forwardedFor;
    std::string ifNoneMatch = {};
    std::string ifModifiedSince = {};
    std::string requestId = {};  // X-Request-Id as sent; believed only from a trusted proxy
    bool internal = false;       // came in on the metrics port
    Deadline received = {};      // when it was read in full; the database deadline counts from here (unset: now)
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<FileStream> stream = {};  // a large static file, sent from the open file instead of `body`
};

// What the route handlers work with.
struct RouteServices {
    Service& service;
    const Config& config;
    const Metrics* metrics;  // what the metrics port shows at /metrics; none: that path finds nothing
};

class Router {
public:
    // `metrics`, when given, is what the metrics port shows at /metrics.
    Router(Service& service, const Config& config, const Metrics* metrics = nullptr)
        : with_{service, config, metrics} {}

    using Respond = std::function<void(HttpResponse)>;

    // True for requests that wait on the database: the asynchronous handle() answers them.
    bool waitsOnStore(const HttpRequest& req) const;

    HttpResponse handle(const HttpRequest& req) const;
    // A request that waits on the database, called on a network thread: it is checked there, and what waits
    // goes to `toDatabase` (the database threads) or the replay pool; `respond` gets the reply, at once or
    // later from another thread.
    void handle(const HttpRequest& req, const Service::ToDatabase& toDatabase, Respond respond) const;

    // The server stops: requests waiting inside the service are settled (recordings waiting for a replay
    // are turned away, those playing hand on).
    void drain() const { with_.service.drainReplays(); }

    // Which route a request counts under in the metrics: the one that answers it, or other when none does.
    Route routeOf(const HttpRequest& req) const;

private:
    RouteServices with_;
};

}  // namespace frogrank
