#pragma once
// Sends form posts and plain requests without blocking the frame. Does not retry or follow redirects.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// ok: a 2xx reply arrived. status: 0 when no reply came. error: what went wrong, for the screen and the log.
struct HttpReply {
    bool ok = false;
    int status = 0;
    std::string text;
    std::string error;
};

// A request in flight; the client fills the reply and sets done on some later frame.
struct HttpPending {
    HttpRequest request;
    bool done = false;
    HttpReply reply;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts the request; never completes it within this call.
    virtual std::shared_ptr<HttpPending> send(HttpRequest request) = 0;
    // Called once per frame by the engine to move transfers on.
    virtual void poll() {}

    // URL-encoded form post; fields are joined by "&" in the order given.
    std::shared_ptr<HttpPending> postForm(const std::string& url,
                                          const std::vector<std::pair<std::string, std::string>>& fields);
    std::shared_ptr<HttpPending> get(const std::string& url);
};

// Percent-encoding of a form field: letters, digits and -_.* stay, space becomes "+".
std::string formEncode(const std::string& text);
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);
// The short status text shown for a failed reply ("HTTP 500", "connection refused", ...).
std::string describeFailure(const HttpReply& reply);

}  // namespace engine
