/*
 * Writes events as JSON lines and supplies the wall-clock time they carry. ThrottledEvent passes
 * its summaries to logEvent, and measures its interval on the steady clock so that a change of the
 * system time cannot upset it.
 */
#include "log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace frogrank {

int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string isoTime(int64_t micros) {
    std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>((micros / 1000) % 1000));
    return text;
}

void ThrottledEvent::note(const std::string& message) {
    std::lock_guard lock(mutex_);
    ++count_;
    auto now = std::chrono::steady_clock::now();
    // A note held back stays in count_ and is reported by the first note that comes at least a
    // second after the last line.
    if (now - last_ < std::chrono::seconds(1)) return;
    logEvent(level_, event_, {{"count", count_}, {"message", message}});
    count_ = 0;
    last_ = now;
}

void logEvent(std::string_view level, std::string_view event, nlohmann::json fields) {
    nlohmann::json line = {{"ts", isoTime(nowMicros())}, {"level", level}, {"event", event}};
    // A field named ts, level or event replaces the standard one.
    line.update(fields);
    // With the replace handler, invalid UTF-8 in a message becomes a replacement character; the
    // default handler would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    static std::mutex mutex;
    // One lock for all callers keeps their lines from mixing.
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace frogrank
