#pragma once
// Sends the game's requests with the browser's fetch. Does not block the frame or follow other sites.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/services/http_client.h"
#include "engine/platform/web/font_pieces.h"

namespace engine {

struct FetchHttpDesc {
    unsigned timeoutMs = 15000;
    size_t maxReplyBytes = 1 << 20;
};

class FetchHttp : public HttpClient {
public:
    // Out of line, where Flight is complete.
    explicit FetchHttp(FetchHttpDesc desc = {});
    ~FetchHttp() override;
    std::shared_ptr<HttpPending> send(HttpRequest request) override;
    // Finished fetches are handed to the game here, once per frame, never inside a callback, each once
    // the gate lets its reply through (its names' font pieces are in).
    void poll() override;
    void setGate(TextGate gate) { gate_ = std::move(gate); }

    struct Flight;

private:
    FetchHttpDesc desc_;
    TextGate gate_;
    std::vector<std::unique_ptr<Flight>> flights_;
};

}  // namespace engine
