/*
 * Buffers each line until takeNew hands it over, and echoes it at once to the sink when one is
 * set.
 */
#include "engine/core/log.h"

namespace engine {

void Log::info(const std::string& line) {
    fresh_.push_back(line);
    if (sink_) sink_(line);
}

void Log::once(const std::string& key, const std::string& line) {
    if (seen_.insert(key).second) info(line);
}

std::vector<std::string> Log::takeNew() {
    std::vector<std::string> out;
    out.swap(fresh_);
    return out;
}

}  // namespace engine
