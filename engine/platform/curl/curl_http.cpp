/*
 * Runs each request as a curl easy handle inside one shared multi handle. send sets up the handle
 * and returns a pending record at once; poll, called every frame, moves the transfers on and
 * passes each ended one to finish, which fills the reply, sets done and frees the handle. A
 * request that could not start waits in its own list, so that it too completes in poll and not
 * inside send.
 */
#include "engine/platform/curl/curl_http.h"

#include "engine/platform/curl/curl_library.h"

#include <algorithm>
#include <mutex>

namespace engine {

// Held by pointer because curl keeps raw addresses of this struct and its error buffer; growth of
// the list must not move them.
struct CurlHttp::Transfer {
    std::shared_ptr<HttpPending> pending;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    size_t cap = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

// Only called once the library has opened (a client that could not start sends nothing).
const CurlLibrary& curl() { return *curlLibrary(); }

// Curl's write callback, called for each piece of the reply. Returning anything but n ends the
// transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttp::Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->cap) {
        t->tooLarge = true;
        return 0;  // makes curl stop the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

// Maps common curl codes to short texts for the screen; for others curl's own detail is preferred,
// then its general text for the code.
std::string failureText(int code, const char* detail) {
    switch (code) {
        case CURLE_COULDNT_CONNECT: return "connection refused";
        case CURLE_OPERATION_TIMEDOUT: return "timed out";
        case CURLE_COULDNT_RESOLVE_HOST: return "host not found";
        case CURLE_FILESIZE_EXCEEDED: return "reply too large";
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return "bad address";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION: return "secure connection failed";
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR: return "connection lost";
        default: break;
    }
    return detail && *detail ? detail : curl().easy_strerror(static_cast<CURLcode>(code));
}

}  // namespace

CurlHttp::CurlHttp(CurlHttpDesc desc) : desc_(desc) {}

bool CurlHttp::start() {
    // Either outcome is final: a failed start is remembered and not tried again.
    if (multi_ || startFailed_) return multi_ != nullptr;
    // Opened and started on the first request: the library and its TLS set-up cost memory and start-up
    // time that a player who never opens the ranking never needs. Global init is not thread-safe; a
    // once-flag keeps a second client from racing the first.
    static std::once_flag once;
    static bool globalOk = false;
    std::call_once(once, [] { globalOk = curlLibrary() && curl().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (globalOk) multi_ = curl().multi_init();
    startFailed_ = multi_ == nullptr;
    return !startFailed_;
}

// When curl never opened, the list is empty and multi_ is null, so curl() is not reached.
CurlHttp::~CurlHttp() {
    for (auto& t : transfers_) {
        curl().multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl().easy_cleanup(t->easy);
        curl().slist_free_all(t->headers);
    }
    if (multi_) curl().multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpPending> CurlHttp::send(HttpRequest request) {
    auto pending = std::make_shared<HttpPending>();
    pending->request = std::move(request);
    CURL* easy = start() ? curl().easy_init() : nullptr;
    if (!easy) {
        // done stays false here; the next poll sets it, keeping the promise that send never
        // completes a request.
        pending->reply.error = "network unavailable";
        failedAtStart_.push_back(pending);
        return pending;
    }
    auto t = std::make_unique<Transfer>();
    t->pending = pending;
    t->easy = easy;
    // Copied per request, so a later setMaxReplyBytes affects only requests sent after it.
    t->cap = desc_.maxReplyBytes;
    // Refers to the copy inside pending, which the transfer keeps alive: curl does not copy the
    // POSTFIELDS body and reads it during later polls.
    const HttpRequest& r = pending->request;
    curl().easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    // Keeps curl from using signals for its timeouts, which would disturb a program with threads.
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, desc_.connectTimeoutMs);
    curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, desc_.totalTimeoutMs);
    // Stops a reply whose announced length is over the limit; collect catches one that announces
    // none.
    curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(desc_.maxReplyBytes));
    curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl().easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    curl().easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    if (r.method == "POST") {
        curl().easy_setopt(easy, CURLOPT_POST, 1L);
        // An explicit size lets a body with zero bytes in it go out whole.
        curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl().easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.c_str());
    } else if (r.method != "GET") {
        // POSTFIELDS alone would make the request a POST; this keeps the method name asked for.
        curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (!r.body.empty()) {
            curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl().easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.c_str());
        }
    }
    // slist_append copies each line, but curl only borrows the list, so it is freed in finish,
    // after the handle.
    for (const auto& [name, value] : r.headers)
        t->headers = curl().slist_append(t->headers, (name + ": " + value).c_str());
    if (t->headers) curl().easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    curl().multi_add_handle(static_cast<CURLM*>(multi_), easy);
    transfers_.push_back(std::move(t));
    return pending;
}

void CurlHttp::poll() {
    // Requests that could not even start still finish on a later frame, like any other.
    for (auto& p : failedAtStart_) p->done = true;
    failedAtStart_.clear();
    if (!multi_ || transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl().multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl().multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        // Gets back the Transfer that send stored on the handle.
        curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        // finish removes the handle, after which msg is no longer valid; the result is therefore
        // passed by value and msg is not used again.
        if (t) finish(*t, msg->data.result);
    }
}

void CurlHttp::finish(Transfer& t, int code) {
    HttpReply& reply = t.pending->reply;
    long status = 0;
    curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // Tested first because a stop by collect arrives as a write error, which would hide the real
    // cause.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        reply.status = static_cast<int>(status);
        reply.error = "reply too large";
    } else if (code != CURLE_OK) {
        // Zero even if a status line had come in, as the reply is not complete.
        reply.status = 0;
        reply.error = failureText(code, t.errorText);
    } else {
        reply.status = static_cast<int>(status);
        reply.ok = status >= 200 && status < 300;
        reply.text = std::move(t.body);
        // The body is kept for a 404 or 500 as well, so callers can read what the server said.
        if (!reply.ok) reply.error = "HTTP " + std::to_string(status);
    }
    t.pending->done = true;
    curl().multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl().easy_cleanup(t.easy);
    curl().slist_free_all(t.headers);
    auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& p) { return p.get() == &t; });
    // Destroys t, so nothing may use it after this.
    if (it != transfers_.end()) transfers_.erase(it);
}

}  // namespace engine
