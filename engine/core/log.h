#pragma once
// The debug log: lines kept for the dump and passed to an optional sink (the console).
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Log {
public:
    // Lines kept for takeNew at most; older ones go, so a game nobody takes lines from (the desktop's)
    // holds a few and not every line of a long session.
    static constexpr size_t kKept = 256;

    void info(const std::string& line);
    // Logs a line only the first time this key is seen, so a missing object does not flood the log.
    void once(const std::string& key, const std::string& line);
    // Lines written since the last call, the last kKept of them; a first line says how many went.
    std::vector<std::string> takeNew();
    void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

private:
    std::vector<std::string> fresh_;
    size_t dropped_ = 0;
    std::set<std::string> seen_;
    std::function<void(const std::string&)> sink_;
};

}  // namespace engine
