#include "engine/platform/web/fetch_http.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/platform/web/late_font.h"

namespace engine {

struct FetchHttp::Flight {
    std::shared_ptr<HttpPending> pending;
    std::vector<std::string> headerStore;
    std::vector<const char*> headers;
    emscripten_fetch_t* fetch = nullptr;
    bool finished = false;
    bool handed = false;
    HttpReply reply;
    size_t maxBytes = 0;
};

namespace {

void onDone(emscripten_fetch_t* f) {
    auto* flight = static_cast<FetchHttp::Flight*>(f->userData);
    HttpReply& r = flight->reply;
    r.status = f->status;
    if (f->status == 0) {
        // No reply at all (offline, refused, timed out); the status text then says nothing true.
        r.ok = false;
        r.error = "no connection";
    } else if (f->numBytes > flight->maxBytes) {
        r.ok = false;
        r.error = "reply too large";
    } else {
        r.text.assign(f->data ? f->data : "", static_cast<size_t>(f->numBytes));
        r.ok = f->status >= 200 && f->status < 300;
        if (!r.ok) r.error = "HTTP " + std::to_string(f->status);
    }
    flight->finished = true;
}

void onSuccess(emscripten_fetch_t* f) { onDone(f); }
void onError(emscripten_fetch_t* f) { onDone(f); }

}  // namespace

FetchHttp::FetchHttp(FetchHttpDesc desc) : desc_(desc) {}

FetchHttp::~FetchHttp() {
    for (auto& f : flights_)
        if (f->fetch) emscripten_fetch_close(f->fetch);
}

std::shared_ptr<HttpPending> FetchHttp::send(HttpRequest request) {
    auto pending = std::make_shared<HttpPending>();
    pending->request = std::move(request);
    auto flight = std::make_unique<Flight>();
    flight->pending = pending;
    flight->maxBytes = desc_.maxReplyBytes;
    for (const auto& [k, v] : pending->request.headers) {
        flight->headerStore.push_back(k);
        flight->headerStore.push_back(v);
    }
    for (const auto& s : flight->headerStore) flight->headers.push_back(s.c_str());
    flight->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, pending->request.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = desc_.timeoutMs;
    attr.requestHeaders = flight->headers.data();
    attr.requestData = pending->request.body.empty() ? nullptr : pending->request.body.data();
    attr.requestDataSize = pending->request.body.size();
    attr.onsuccess = onSuccess;
    attr.onerror = onError;
    attr.userData = flight.get();
    Flight* raw = flight.get();
    flights_.push_back(std::move(flight));
    emscripten_fetch_t* f = emscripten_fetch(&attr, pending->request.url.c_str());
    // Kept from the start, so a client destroyed mid-flight closes it and no callback finds a freed flight.
    raw->fetch = f;
    if (!f) {
        raw->reply.error = "request not started";
        raw->finished = true;
    }
    return pending;
}

void FetchHttp::poll() {
    for (auto& f : flights_) {
        // A reply with Hangul waits for its font, so the board never draws it as boxes.
        if (!f->finished || !lateFontReady(f->reply.text)) continue;
        f->handed = true;
        f->pending->reply = f->reply;
        f->pending->done = true;
        if (f->fetch) emscripten_fetch_close(f->fetch);
        f->fetch = nullptr;
    }
    flights_.erase(std::remove_if(flights_.begin(), flights_.end(), [](const auto& f) { return f->handed; }),
                   flights_.end());
}

}  // namespace engine
