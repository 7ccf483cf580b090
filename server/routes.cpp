#include "routes.h"

#include "clientAddress.h"
#include "staticFiles.h"

#include "game/common/ranking_paths.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace frogrank {
namespace {

// ---- replies ----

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

HttpResponse plain(int status, const char* text, std::vector<std::pair<std::string, std::string>> headers = {}) {
    return HttpResponse{status, text, "text/plain; charset=utf-8", std::move(headers)};
}

HttpResponse notFound() { return plain(404, "not found\n"); }

// ---- what the table matches on ----

Deadline arrival(const HttpRequest& req) {
    return req.received == Deadline{} ? std::chrono::steady_clock::now() : req.received;
}

std::string addressOf(const RouteServices& with, const HttpRequest& req) {
    return clientAddress(req.peer, req.forwardedFor, with.config.trustedProxies);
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

// "web6" from "/app/qorv/web6.php", or empty.
std::string levelScript(std::string_view path) {
    constexpr std::string_view folder = ranking::kLevelFolder;
    if (!path.starts_with(folder) || !path.ends_with(".php")) return {};
    std::string_view name = path.substr(folder.size(), path.size() - folder.size() - 4);
    return name.find('/') == std::string_view::npos ? std::string(name) : std::string();
}

// Which listening socket a route answers on.
enum class Port : uint8_t { game, metrics, both };

// A route's path: this one exactly, a level board's script, or any file of the web build when there is one.
struct PathRule {
    enum Kind : uint8_t { exact, levelScript, webFile } kind;
    std::string_view text = {};
};
constexpr PathRule exactly(std::string_view path) { return {PathRule::exact, path}; }
constexpr PathRule levelScripts{PathRule::levelScript};
constexpr PathRule webFiles{PathRule::webFile};

// The methods a route takes (`get` takes HEAD too), and the Allow header of the 405 any other gets; a route
// with no Allow answers another method as if it were not there.
struct Methods {
    enum Takes : uint8_t { post, get, any } takes;
    std::string_view allow = {};
};

using Answer = HttpResponse (*)(const RouteServices&, const HttpRequest&);
struct RouteRow;
// Answers a request whose reply waits on the database, off the network thread.
using AnswerLater = void (*)(const RouteServices&, const RouteRow&, const HttpRequest&, const Service::ToDatabase&,
                             Router::Respond);

struct RouteRow {
    Route countsAs;  // in the metrics
    Port port;
    PathRule path;
    Methods methods;
    bool form;          // the body must be a form, or 415
    Answer answer;      // on the calling thread
    AnswerLater later;  // null: nothing waits, the network thread answers
};

// ---- handlers: thin adapters over the service ----

HttpResponse writeScore(const RouteServices& with, const HttpRequest& req) {
    return from(with.service.writeScore(req.body, addressOf(with, req)));
}

// The replay and the database step go their own ways; no thread waits for either.
void writeScoreLater(const RouteServices& with, const RouteRow&, const HttpRequest& req,
                     const Service::ToDatabase& toDatabase, Router::Respond respond) {
    with.service.writeScore(req.body, addressOf(with, req), arrival(req), toDatabase,
                            [respond = std::move(respond)](Reply reply) { respond(from(reply)); });
}

void onDatabaseThread(const RouteServices& with, const RouteRow& row, const HttpRequest& req,
                      const Service::ToDatabase& toDatabase, Router::Respond respond) {
    toDatabase([&with, answer = row.answer, req, respond = std::move(respond)] { respond(answer(with, req)); });
}

HttpResponse readScores(const RouteServices& with, const HttpRequest& req) {
    return from(with.service.readScores(req.body));
}

HttpResponse dealTicket(const RouteServices& with, const HttpRequest& req) {
    return uncached(from(with.service.dealTicket(req.body, addressOf(with, req))));
}

HttpResponse watchRecording(const RouteServices& with, const HttpRequest& req) {
    return uncached(from(with.service.watchRecording(req.body, addressOf(with, req),
                                                     accepts(req.acceptEncoding, "gzip"), arrival(req))));
}

HttpResponse levelEntry(const RouteServices& with, const HttpRequest& req) {
    return from(with.service.levelEntry(levelScript(req.path), req.rawQuery, addressOf(with, req), arrival(req)));
}

HttpResponse readiness(const RouteServices& with, const HttpRequest&) { return from(with.service.health()); }

HttpResponse liveness(const RouteServices& with, const HttpRequest&) { return from(with.service.alive()); }

HttpResponse scrape(const RouteServices& with, const HttpRequest&) {
    if (!with.metrics) return notFound();
    return HttpResponse{200,
                        with.metrics->render(with.service.poolStats(), with.service.replayQueue()),
                        "text/plain; version=0.0.4; charset=utf-8",
                        {}};
}

HttpResponse webFile(const RouteServices& with, const HttpRequest& req) {
    auto file = loadStatic(with.config.staticDir, req.path, {req.acceptEncoding, req.ifNoneMatch, req.ifModifiedSince});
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

// ---- the table ----

constexpr std::string_view writePath = ranking::kWritePath;
constexpr std::string_view readPath = ranking::kReadPath;
constexpr std::string_view ticketPath = ranking::kTicketPath;
constexpr std::string_view watchPath = ranking::kWatchPath;

constexpr Methods post{Methods::post, "POST"};
constexpr Methods get{Methods::get, "GET"};  // the game's level entry; HEAD is taken too
constexpr Methods getOrHead{Methods::get, "GET, HEAD"};
constexpr Methods getElseNothing{Methods::get};
constexpr Methods anyMethod{Methods::any};

// The first row whose port and path take a request answers it; a request no row takes is 404.
// The metrics port serves the operator's views and nothing of the game.
// clang-format off
constexpr RouteRow routeTable[] = {
    // counts as        port           path                    methods         form   answer          later
    {Route::write,      Port::game,    exactly(writePath),     post,           true,  writeScore,     writeScoreLater},
    {Route::read,       Port::game,    exactly(readPath),      post,           true,  readScores,     nullptr},
    {Route::ticket,     Port::game,    exactly(ticketPath),    post,           true,  dealTicket,     nullptr},
    {Route::watch,      Port::game,    exactly(watchPath),     post,           true,  watchRecording, onDatabaseThread},
    {Route::level,      Port::game,    levelScripts,           get,            false, levelEntry,     onDatabaseThread},
    {Route::health,     Port::both,    exactly("/healthz"),    anyMethod,      false, readiness,      nullptr},
    {Route::health,     Port::both,    exactly("/readyz"),     anyMethod,      false, readiness,      nullptr},
    {Route::health,     Port::both,    exactly("/livez"),      anyMethod,      false, liveness,       nullptr},
    {Route::metrics,    Port::metrics, exactly("/metrics"),    getElseNothing, false, scrape,         nullptr},
    {Route::staticFile, Port::game,    webFiles,               getOrHead,      false, webFile,        nullptr},
};
// clang-format on

bool takes(const PathRule& rule, const HttpRequest& req, const Config& config) {
    switch (rule.kind) {
        case PathRule::exact: return req.path == rule.text;
        case PathRule::levelScript: return !levelScript(req.path).empty();
        case PathRule::webFile: return !config.staticDir.empty();
    }
    return false;
}

bool takes(Methods methods, std::string_view method) {
    switch (methods.takes) {
        case Methods::post: return method == "POST";
        case Methods::get: return method == "GET" || method == "HEAD";
        case Methods::any: return true;
    }
    return false;
}

const RouteRow* find(const HttpRequest& req, const Config& config) {
    for (const auto& row : routeTable) {
        bool onPort = row.port == Port::both || (row.port == Port::metrics) == req.internal;
        if (onPort && takes(row.path, req, config)) return &row;
    }
    return nullptr;
}

// The refusal a request gets before its route's handler runs, if any: the same for every route.
std::optional<HttpResponse> refusal(const RouteRow* row, const HttpRequest& req) {
    if (!row) return notFound();
    if (!takes(row->methods, req.method)) {
        if (row->methods.allow.empty()) return notFound();
        return plain(405, row->methods.takes == Methods::post ? "post expected\n" : "get expected\n",
                     {{"Allow", std::string(row->methods.allow)}});
    }
    if (row->form && !isForm(req)) return plain(415, "form expected\n");
    return std::nullopt;
}

}  // namespace

bool Router::waitsOnStore(const HttpRequest& req) const {
    const RouteRow* row = find(req, with_.config);
    return row && row->later;
}

Route Router::routeOf(const HttpRequest& req) const {
    const RouteRow* row = find(req, with_.config);
    return row ? row->countsAs : Route::other;
}

HttpResponse Router::handle(const HttpRequest& req) const {
    const RouteRow* row = find(req, with_.config);
    if (auto refused = refusal(row, req)) return std::move(*refused);
    return row->answer(with_, req);
}

void Router::handle(const HttpRequest& req, const Service::ToDatabase& toDatabase, Respond respond) const {
    const RouteRow* row = find(req, with_.config);
    if (auto refused = refusal(row, req)) return respond(std::move(*refused));
    if (!row->later) return respond(row->answer(with_, req));
    row->later(with_, *row, req, toDatabase, std::move(respond));
}

}  // namespace frogrank
