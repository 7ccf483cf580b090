/*
 * Sends HTTP requests through the browser's fetch and hands the replies over when polled.
 * FetchHttp::send starts a flight and returns its pending object at once; the page later calls
 * frog_fetch_done, which only fills in the flight's own reply. The caller sees nothing until poll
 * copies that reply into the pending object, so poll has to be called regularly.
 */
#include "engine/platform/web/fetch_http.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace engine {

// The page holds this object's raw address, so it must not move while in the air; flights_
// therefore keeps pointers to flights. maxBytes is copied in because frog_fetch_done gets only the
// flight.
struct FetchHttp::Flight {
    std::shared_ptr<HttpPending> pending;
    bool finished = false;
    bool handed = false;
    HttpReply reply;
    size_t maxBytes = 0;
};

namespace {

// The browser's own fetch, which is all the game needs (emscripten's fetch library is several times
// larger). The flight's address goes to the page and comes back with the reply; a client destroyed
// mid-flight tells the page to drop it, so no reply finds a freed flight.
// clang-format off
EM_JS(void, frogFetch, (void* flight, const char* method, const char* url, const char* headers, const char* body,
                        int bodyBytes, int timeoutMs), {
    var live = Module.frogFlights = Module.frogFlights || {};
    live[flight] = true;
    var abort = typeof AbortController !== "undefined" ? new AbortController() : null;
    var timer = setTimeout(function () { if (abort) abort.abort(); }, timeoutMs);
    var init = { method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers)), signal: abort && abort.signal };
    if (bodyBytes > 0) init.body = HEAPU8.slice(body, body + bodyBytes);
    function done(status, bytes) {
        // The timer runs until the body has been read too, so a reply that stalls halfway is also
        // aborted.
        clearTimeout(timer);
        if (!live[flight]) return;
        delete live[flight];
        var n = bytes ? bytes.byteLength : 0, p = n ? _malloc(n) : 0;
        if (n) HEAPU8.set(new Uint8Array(bytes), p);
        // The bytes are freed right after this call, so frog_fetch_done has to copy them.
        _frog_fetch_done(flight, status, p, n);
        if (p) _free(p);
    }
    fetch(UTF8ToString(url), init).then(function (r) {
        return r.arrayBuffer().then(function (b) { done(r.status, b); });
    }).catch(function () { done(0, null); });
});
EM_JS(void, frogFetchDrop, (void* flight), { if (Module.frogFlights) delete Module.frogFlights[flight]; });
// clang-format on

}  // namespace

// Called from the page's script alone, hence the export. A body of exactly maxBytes is accepted. A
// 404 keeps its body in text, with ok false and the error "HTTP 404".
extern "C" EMSCRIPTEN_KEEPALIVE void frog_fetch_done(void* flight, int status, const char* data, int bytes) {
    auto* f = static_cast<FetchHttp::Flight*>(flight);
    HttpReply& r = f->reply;
    r.status = status;
    if (status == 0) {
        // No reply at all (offline, refused, timed out); the status text then says nothing true.
        r.ok = false;
        r.error = "no connection";
    } else if (static_cast<size_t>(bytes) > f->maxBytes) {
        r.ok = false;
        r.error = "reply too large";
    } else {
        r.text.assign(data ? data : "", static_cast<size_t>(bytes));
        r.ok = status >= 200 && status < 300;
        if (!r.ok) r.error = "HTTP " + std::to_string(status);
    }
    f->finished = true;
}

FetchHttp::FetchHttp(FetchHttpDesc desc) : desc_(desc) {}

FetchHttp::~FetchHttp() {
    // Finished flights have already removed their own entry on the page.
    for (auto& f : flights_)
        if (!f->finished) frogFetchDrop(f.get());
}

std::shared_ptr<HttpPending> FetchHttp::send(HttpRequest request) {
    auto pending = std::make_shared<HttpPending>();
    pending->request = std::move(request);
    auto flight = std::make_unique<Flight>();
    flight->pending = pending;
    flight->maxBytes = desc_.maxReplyBytes;
    // Starts as an object so that no headers gives {} and not null.
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [k, v] : pending->request.headers) headers[k] = v;
    const HttpRequest& r = pending->request;
    // The pointers need to live only for this call: the script converts the strings and copies the
    // body before it returns. Invalid UTF-8 in a header is replaced, where dump would otherwise
    // throw.
    frogFetch(flight.get(), r.method.c_str(), r.url.c_str(),
              headers.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(), r.body.data(),
              static_cast<int>(r.body.size()), static_cast<int>(desc_.timeoutMs));
    flights_.push_back(std::move(flight));
    return pending;
}

void FetchHttp::poll() {
    for (auto& f : flights_) {
        // A reply the gate refuses stays in flights_ and is offered again at the next poll.
        if (!f->finished || (gate_ && !gate_(f->reply.text))) continue;
        f->handed = true;
        f->pending->reply = f->reply;
        f->pending->done = true;
    }
    flights_.erase(std::remove_if(flights_.begin(), flights_.end(), [](const auto& f) { return f->handed; }),
                   flights_.end());
}

}  // namespace engine
