/*
 * Decides by path and method which service call or static file answers a request. Router::handle
 * first limits what internal requests may reach, then tries the score paths, level scripts, health
 * paths and static files in that order. routeOf and waitsOnStore sort requests by path without
 * answering them. The helpers pick the client's address, recognise paths and form bodies, and turn
 * service replies into HTTP responses.
 */
#include "routes.h"

#include "staticFiles.h"

#include "game/common/ranking_paths.h"

#include <algorithm>
#include <cctype>

namespace frogrank {
namespace {

constexpr std::string_view writePath = ranking::kWritePath;
constexpr std::string_view readPath = ranking::kReadPath;
constexpr std::string_view levelPrefix = ranking::kLevelFolder;

HttpResponse from(const Reply& reply) { return HttpResponse{reply.status, reply.body, reply.contentType, {}}; }

HttpResponse plain(int status, const char* text, std::vector<std::pair<std::string, std::string>> headers = {}) {
    return HttpResponse{status, text, "text/plain; charset=utf-8", std::move(headers)};
}

// Media types compare without regard to case; parameters such as charset may follow.
bool isForm(const HttpRequest& req) {
    constexpr std::string_view form = "application/x-www-form-urlencoded";
    std::string_view type = std::string_view(req.contentType).substr(0, req.contentType.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    // form is already lowercase, so only the request's letters are lowered; a capital in the
    // constant would make the comparison fail for every request.
    return type.size() == form.size() && std::equal(type.begin(), type.end(), form.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool isHealth(std::string_view path) { return path == "/healthz" || path == "/readyz" || path == "/livez"; }

bool isGet(const HttpRequest& req) { return req.method == "GET" || req.method == "HEAD"; }

// "web6" from "/app/qorv/web6.php", or empty.
std::string levelScript(std::string_view path) {
    if (!path.starts_with(levelPrefix) || !path.ends_with(".php")) return {};
    // The 4 is the length of ".php". A name with a further slash gives empty, so scripts in
    // subfolders don't count as level scripts.
    std::string_view name = path.substr(levelPrefix.size(), path.size() - levelPrefix.size() - 4);
    return name.find('/') == std::string_view::npos ? std::string(name) : std::string();
}

}  // namespace

std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    // The header is believed only when the direct peer is a listed proxy, because any client can
    // send one.
    if (forwardedFor.empty() || std::find(trustedProxies.begin(), trustedProxies.end(), peer) == trustedProxies.end())
        return peer;
    size_t comma = forwardedFor.rfind(',');
    // The last item is the one the nearest proxy added, while earlier ones came from further away:
    // "a, b" gives "b".
    std::string last = comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1);
    // For an item of spaces alone both searches return npos: the first erase clears it, npos + 1
    // wraps to 0, and the peer is used instead.
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    return last.empty() ? peer : last;
}

bool Router::waitsOnStore(const HttpRequest& req) const {
    return req.path == writePath || req.path.starts_with(levelPrefix);
}

// Looks at the path and not the method, so a GET on the write path counts as write even though
// handle answers it with 405.
Route Router::routeOf(const HttpRequest& req) const {
    if (req.path == writePath) return Route::write;
    if (req.path == readPath) return Route::read;
    if (req.path.starts_with(levelPrefix)) return Route::level;
    if (isHealth(req.path)) return Route::health;
    if (req.internal) return req.path == "/metrics" ? Route::metrics : Route::other;
    return config_.staticDir.empty() ? Route::other : Route::staticFile;
}

HttpResponse Router::handle(const HttpRequest& req) const {
    if (req.internal) {
        // The metrics port serves the operator's views and nothing of the game.
        if (req.path == "/metrics" && metrics_ && isGet(req))
            return HttpResponse{200,
                                metrics_->render(service_.poolStats()),
                                "text/plain; version=0.0.4; charset=utf-8",
                                {}};
        // Health paths go on to the shared code below; the rest stop here, /metrics included when
        // there are no metrics or the method isn't GET or HEAD.
        if (!isHealth(req.path)) return plain(404, "not found\n");
    }
    // A lambda, so the address is worked out only for the routes that pass it on.
    auto addr = [&] { return clientAddress(req.peer, req.forwardedFor, config_.trustedProxies); };
    if (req.path == writePath || req.path == readPath) {
        if (req.method != "POST") return plain(405, "post expected\n", {{"Allow", "POST"}});
        if (!isForm(req)) return plain(415, "form expected\n");
        return from(req.path == writePath ? service_.writeScore(req.body, addr()) : service_.readScores(req.body));
    }
    if (auto script = levelScript(req.path); !script.empty()) {
        if (!isGet(req)) return plain(405, "get expected\n", {{"Allow", "GET"}});
        return from(service_.levelEntry(script, req.rawQuery, addr()));
    }
    if (req.path == "/healthz" || req.path == "/readyz") return from(service_.health());
    if (req.path == "/livez") return from(service_.alive());
    if (config_.staticDir.empty()) return plain(404, "not found\n");
    if (!isGet(req)) return plain(405, "get expected\n", {{"Allow", "GET, HEAD"}});
    auto file = loadStatic(config_.staticDir, req.path, {req.acceptEncoding, req.ifNoneMatch, req.ifModifiedSince});
    HttpResponse res{file.status, std::move(file.body), file.contentType, {}};
    if (file.varies) res.headers.emplace_back("Vary", "Accept-Encoding");
    // A reply such as 304 carries no body, so no encoding is named for it.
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
