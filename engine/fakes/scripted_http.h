#pragma once
// An HTTP client that answers from a script: replies by address suffix, after a number of frames.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/services/http_client.h"

namespace engine {

struct ScriptedReply {
    std::string pathSuffix;  // matches a request whose address (before any "?") ends with it
    int status = 200;
    std::string body;
    int delayFrames = 1;         // completes this many polls after the request
    std::string transportError;  // non-empty: no reply, this error instead
};

class ScriptedHttp : public HttpClient {
public:
    // Replies are used once each, first match first; unmatched requests fail with "no route".
    void addReply(ScriptedReply reply) { replies_.push_back(std::move(reply)); }
    std::shared_ptr<HttpPending> send(HttpRequest request) override;
    void poll() override;

    struct Record {
        std::shared_ptr<HttpPending> pending;
        long long sentAt = 0;
    };
    // Every request sent, in order.
    const std::vector<Record>& sent() const { return sent_; }
    long long polls() const { return polls_; }

private:
    struct InFlight {
        std::shared_ptr<HttpPending> pending;
        int framesLeft;
        ScriptedReply reply;
    };
    std::vector<ScriptedReply> replies_;
    std::vector<InFlight> inFlight_;
    std::vector<Record> sent_;
    long long polls_ = 0;
};

}  // namespace engine
