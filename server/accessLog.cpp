/*
 * Collects one JSON line per request in memory and lets a background thread write the lines out,
 * so a request rarely waits for the disk. open() picks the target and starts the thread, write()
 * appends to buffer_, and flush() moves the buffer to the file.
 */
#include "accessLog.h"

#include "log.h"

#include <chrono>

namespace frogrank {

bool AccessLog::open(const std::string& dest, std::string& error) {
    if (dest == "off") return true;
    if (dest == "-") {
        out_ = stdout;
    } else {
        out_ = std::fopen(dest.c_str(), "a");
        if (!out_) {
            error = "cannot open access log " + dest;
            return false;
        }
        owned_ = true;
    }
    flusher_ = std::thread([this] {
        std::unique_lock lock(wakeMutex_);
        while (!stopping_) {
            wake_.wait_for(lock, std::chrono::milliseconds(250));
            flush();
        }
    });
    return true;
}

AccessLog::~AccessLog() {
    if (flusher_.joinable()) {
        {
            // The flusher holds wakeMutex_ except while it waits, so it cannot miss the flag
            // between its test and its wait.
            std::lock_guard lock(wakeMutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        flusher_.join();
    }
    flush();
    if (owned_) std::fclose(out_);
}

void AccessLog::flush() {
    std::string text;
    {
        std::lock_guard lock(bufferMutex_);
        // Swapping keeps the lock short: writers fill an empty buffer while this text goes out.
        text.swap(buffer_);
    }
    if (text.empty() || !out_) return;
    std::lock_guard lock(outMutex_);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

void AccessLog::write(const std::string& addr, const std::string& method, const std::string& path, int status,
                      size_t bytes, int64_t micros, std::string_view reason, std::string_view id) {
    if (!out_) return;
    nlohmann::json line = {{"ts", isoTime(nowMicros())}, {"addr", addr},   {"method", method}, {"path", path},
                           {"status", status},           {"bytes", bytes}, {"us", micros},     {"id", id}};
    if (!reason.empty()) line["reason"] = reason;
    // The replace handler matters because dump() otherwise throws on invalid UTF-8.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    bool full = false;
    {
        std::lock_guard lock(bufferMutex_);
        buffer_ += text;
        full = buffer_.size() >= 256 * 1024;
    }
    if (full) flush();
}

}  // namespace frogrank
