#include "routes.h"

#include "limits/addressKeys.h"
#include "staticFiles.h"

#include "game/common/ranking_paths.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

namespace frogrank {
namespace {

constexpr std::string_view writePath = ranking::kWritePath;
constexpr std::string_view readPath = ranking::kReadPath;
constexpr std::string_view levelPrefix = ranking::kLevelFolder;
constexpr std::string_view ticketPath = ranking::kTicketPath;
constexpr std::string_view watchPath = ranking::kWatchPath;

HttpResponse from(const Reply& reply) {
    HttpResponse res{reply.status, reply.body, reply.contentType, {}};
    if (reply.retryAfter > 0) res.headers.emplace_back("Retry-After", std::to_string(reply.retryAfter));
    if (!reply.contentEncoding.empty()) res.headers.emplace_back("Content-Encoding", reply.contentEncoding);
    return res;
}

// A round ticket or a recording: each is the reply to this request alone.
HttpResponse uncached(HttpResponse res) {
    res.headers.emplace_back("Cache-Control", "no-store");
    res.headers.emplace_back("Vary", "Accept-Encoding");
    return res;
}

Deadline arrival(const HttpRequest& req) {
    return req.received == Deadline{} ? std::chrono::steady_clock::now() : req.received;
}

HttpResponse plain(int status, const char* text, std::vector<std::pair<std::string, std::string>> headers = {}) {
    return HttpResponse{status, text, "text/plain; charset=utf-8", std::move(headers)};
}

// Media types compare without regard to case; parameters such as charset may follow.
bool isForm(const HttpRequest& req) {
    constexpr std::string_view form = "application/x-www-form-urlencoded";
    std::string_view type = std::string_view(req.contentType).substr(0, req.contentType.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    return type.size() == form.size() && std::equal(type.begin(), type.end(), form.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool isHealth(std::string_view path) { return path == "/healthz" || path == "/readyz" || path == "/livez"; }

bool isGet(const HttpRequest& req) { return req.method == "GET" || req.method == "HEAD"; }

// "web6" from "/app/qorv/web6.php", or empty.
std::string levelScript(std::string_view path) {
    if (!path.starts_with(levelPrefix) || !path.ends_with(".php")) return {};
    std::string_view name = path.substr(levelPrefix.size(), path.size() - levelPrefix.size() - 4);
    return name.find('/') == std::string_view::npos ? std::string(name) : std::string();
}

}  // namespace

bool isTrustedProxy(const std::string& peer, const std::vector<std::string>& trustedProxies) {
    if (trustedProxies.empty()) return false;
    std::string own = canonicalAddress(peer);
    return std::any_of(trustedProxies.begin(), trustedProxies.end(),
                       [&](const std::string& proxy) { return canonicalAddress(proxy) == own; });
}

std::string proxyNeverMatches(const std::string& proxy, const std::string& listen) {
    // 4 or 6 for an address (IPv4-mapped counts as 4), 0 for anything else.
    auto family = [](const std::string& text) {
        std::string canonical = canonicalAddress(text);
        in6_addr v6{};
        in_addr v4{};
        if (::inet_pton(AF_INET, canonical.c_str(), &v4) == 1) return 4;
        return ::inet_pton(AF_INET6, canonical.c_str(), &v6) == 1 ? 6 : 0;
    };
    int from = family(proxy), on = family(listen);
    if (from == 0) return "not an address (names and ranges are not looked up)";
    // "::" takes IPv4 connections too, shown IPv4-mapped; any other IPv6 address takes IPv6 alone.
    if (on == 4 && from == 6) return "an IPv6 address, and the server listens on IPv4 " + listen;
    if (on == 6 && from == 4 && canonicalAddress(listen) != "::")
        return "an IPv4 address, and the server listens on IPv6 " + listen + " alone";
    return {};
}

std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    if (forwardedFor.empty() || !isTrustedProxy(peer, trustedProxies)) return peer;
    size_t comma = forwardedFor.rfind(',');
    std::string last = comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1);
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    return last.empty() ? peer : last;
}

bool Router::waitsOnStore(const HttpRequest& req) const {
    return req.path == writePath || req.path == watchPath || req.path.starts_with(levelPrefix);
}

Route Router::routeOf(const HttpRequest& req) const {
    if (req.path == writePath) return Route::write;
    if (req.path == readPath) return Route::read;
    if (req.path == ticketPath) return Route::ticket;
    if (req.path == watchPath) return Route::watch;
    if (req.path.starts_with(levelPrefix)) return Route::level;
    if (isHealth(req.path)) return Route::health;
    if (req.internal) return req.path == "/metrics" ? Route::metrics : Route::other;
    return config_.staticDir.empty() ? Route::other : Route::staticFile;
}

void Router::handle(const HttpRequest& req, const Service::ToDatabase& toDatabase, Respond respond) const {
    if (!req.internal && req.path == writePath && req.method == "POST" && isForm(req))
        return service_.writeScore(req.body, clientAddress(req.peer, req.forwardedFor, config_.trustedProxies),
                                   arrival(req), toDatabase,
                                   [respond = std::move(respond)](Reply reply) { respond(from(reply)); });
    if (!req.internal && ((levelScript(req.path).size() && isGet(req)) ||
                          (req.path == watchPath && req.method == "POST" && isForm(req))))
        return toDatabase([this, req, respond = std::move(respond)] { respond(handle(req)); });
    respond(handle(req));
}

HttpResponse Router::handle(const HttpRequest& req) const {
    if (req.internal) {
        // The metrics port serves the operator's views and nothing of the game.
        if (req.path == "/metrics" && metrics_ && isGet(req))
            return HttpResponse{200,
                                metrics_->render(service_.poolStats(), service_.replayQueue()),
                                "text/plain; version=0.0.4; charset=utf-8",
                                {}};
        if (!isHealth(req.path)) return plain(404, "not found\n");
    }
    auto addr = [&] { return clientAddress(req.peer, req.forwardedFor, config_.trustedProxies); };
    if (req.path == writePath || req.path == readPath) {
        if (req.method != "POST") return plain(405, "post expected\n", {{"Allow", "POST"}});
        if (!isForm(req)) return plain(415, "form expected\n");
        return from(req.path == writePath ? service_.writeScore(req.body, addr()) : service_.readScores(req.body));
    }
    if (req.path == ticketPath || req.path == watchPath) {
        if (req.method != "POST") return plain(405, "post expected\n", {{"Allow", "POST"}});
        if (!isForm(req)) return plain(415, "form expected\n");
        if (req.path == ticketPath) return uncached(from(service_.dealTicket(req.body, addr())));
        return uncached(
            from(service_.watchRecording(req.body, addr(), accepts(req.acceptEncoding, "gzip"), arrival(req))));
    }
    if (auto script = levelScript(req.path); !script.empty()) {
        if (!isGet(req)) return plain(405, "get expected\n", {{"Allow", "GET"}});
        return from(service_.levelEntry(script, req.rawQuery, addr(), arrival(req)));
    }
    if (req.path == "/healthz" || req.path == "/readyz") return from(service_.health());
    if (req.path == "/livez") return from(service_.alive());
    if (config_.staticDir.empty()) return plain(404, "not found\n");
    if (!isGet(req)) return plain(405, "get expected\n", {{"Allow", "GET, HEAD"}});
    auto file = loadStatic(config_.staticDir, req.path, {req.acceptEncoding, req.ifNoneMatch, req.ifModifiedSince});
    HttpResponse res{file.status, std::move(file.body), file.contentType, {}, std::move(file.stream)};
    if (file.varies) res.headers.emplace_back("Vary", "Accept-Encoding");
    if (!file.contentEncoding.empty() && file.status == 200)
        res.headers.emplace_back("Content-Encoding", file.contentEncoding);
    if (!file.etag.empty()) {
        res.headers.emplace_back("ETag", file.etag);
        res.headers.emplace_back("Last-Modified", file.lastModified);
        res.headers.emplace_back("Cache-Control", file.cacheControl);
    }
    return res;
}

}  // namespace frogrank
