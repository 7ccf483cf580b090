#pragma once
// One JSON line per request: time, address, method, path, status, size,
// duration, the refusal reason and the request id.
// Lines are buffered and written at least every quarter second, so a crash
// may lose the last quarter second of them.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace frogrank {

class AccessLog {
public:
    // "-" writes to stdout, "off" writes nothing, anything else is a file appended to.
    bool open(const std::string& dest, std::string& error);
    ~AccessLog();

    bool enabled() const { return out_ != nullptr; }
    // `reason` (empty when none) is the refusal or failure; `id` names the request.
    void write(const std::string& addr, const std::string& method, const std::string& path, int status, size_t bytes,
               int64_t micros, std::string_view reason, std::string_view id);

private:
    void flush();

    std::FILE* out_ = nullptr;
    bool owned_ = false;
    std::mutex bufferMutex_;
    std::string buffer_;
    std::mutex outMutex_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread flusher_;
};

}  // namespace frogrank
