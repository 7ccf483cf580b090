#pragma once
// One JSON line per request: time, address, method, path, status, size, duration.

#include <cstdio>
#include <mutex>
#include <string>

namespace frogrank {

class AccessLog {
public:
    // "-" writes to stdout, "off" writes nothing, anything else is a file appended to.
    bool open(const std::string& dest, std::string& error);
    ~AccessLog();

    bool enabled() const { return out_ != nullptr; }
    void write(const std::string& addr, const std::string& method, const std::string& path, int status,
               size_t bytes, int64_t micros);

private:
    std::FILE* out_ = nullptr;
    bool owned_ = false;
    std::mutex mutex_;
};

}  // namespace frogrank
