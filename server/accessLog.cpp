#include "accessLog.h"

#include "log.h"

namespace frogrank {

bool AccessLog::open(const std::string& dest, std::string& error) {
    if (dest == "off") return true;
    if (dest == "-") {
        out_ = stdout;
        return true;
    }
    out_ = std::fopen(dest.c_str(), "a");
    if (!out_) {
        error = "cannot open access log " + dest;
        return false;
    }
    owned_ = true;
    return true;
}

AccessLog::~AccessLog() {
    if (owned_) std::fclose(out_);
}

void AccessLog::write(const std::string& addr, const std::string& method, const std::string& path, int status,
                      size_t bytes, int64_t micros) {
    if (!out_) return;
    nlohmann::json line = {{"ts", isoTime(nowMicros())}, {"addr", addr},   {"method", method}, {"path", path},
                           {"status", status},           {"bytes", bytes}, {"us", micros}};
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

}  // namespace frogrank
