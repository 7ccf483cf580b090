#pragma once
// Sends the game's HTTP requests through libcurl's multi interface, moved on once per frame.
// Does not block the frame, retry, or follow redirects.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/services/http_client.h"

namespace engine {

struct CurlHttpDesc {
    long connectTimeoutMs = 5000;    // 0: curl's own default
    long totalTimeoutMs = 15000;     // 0: no limit
    size_t maxReplyBytes = 1 << 20;  // a longer reply ends as "reply too large"
};

class CurlHttp : public HttpClient {
public:
    explicit CurlHttp(CurlHttpDesc desc = {});
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    // False once curl could not start (it starts on the first request); every request then ends with an
    // error on the next poll.
    bool ok() const { return !startFailed_; }
    void setTimeouts(long connectMs, long totalMs) {
        desc_.connectTimeoutMs = connectMs;
        desc_.totalTimeoutMs = totalMs;
    }
    void setMaxReplyBytes(size_t bytes) { desc_.maxReplyBytes = bytes; }

    std::shared_ptr<HttpPending> send(HttpRequest request) override;
    void poll() override;
    // Requests still in flight.
    size_t inFlight() const { return transfers_.size(); }

    struct Transfer;  // one request in flight; defined beside the curl calls

private:
    void finish(Transfer& t, int curlCode);
    bool start();

    CurlHttpDesc desc_;
    void* multi_ = nullptr;
    bool startFailed_ = false;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    std::vector<std::shared_ptr<HttpPending>> failedAtStart_;
};

}  // namespace engine
