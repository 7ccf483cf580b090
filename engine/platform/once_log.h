#pragma once
// A backend's log: each distinct problem is reported once, so a missing picture does not flood the console.
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace engine {

class OnceLog {
public:
    using Sink = std::function<void(const std::string&)>;
    explicit OnceLog(std::string prefix) : prefix_(std::move(prefix)) {}
    void setSink(Sink sink) { sink_ = std::move(sink); }
    void once(const std::string& key, const std::string& line) {
        if (seen_.insert(key).second) info(line);
    }
    void once(const std::string& line) { once(line, line); }
    void info(const std::string& line) const {
        std::string text = prefix_ + ": " + line;
        if (sink_) sink_(text);
        else std::fprintf(stderr, "%s\n", text.c_str());
    }

private:
    std::string prefix_;
    Sink sink_;
    std::set<std::string> seen_;
};

}  // namespace engine
