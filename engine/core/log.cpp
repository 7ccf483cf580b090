#include "engine/core/log.h"

namespace engine {

void Log::info(const std::string& line) {
    // Let go of the oldest half at once, so a line costs the same however long nobody takes them.
    if (fresh_.size() >= 2 * kKept) {
        fresh_.erase(fresh_.begin(), fresh_.begin() + static_cast<long>(kKept));
        dropped_ += kKept;
    }
    fresh_.push_back(line);
    if (sink_) sink_(line);
}

void Log::once(const std::string& key, const std::string& line) {
    if (seen_.insert(key).second) info(line);
}

std::vector<std::string> Log::takeNew() {
    size_t over = fresh_.size() > kKept ? fresh_.size() - kKept : 0;
    std::vector<std::string> out;
    if (dropped_ + over == 0) {
        out.swap(fresh_);
        return out;
    }
    out.reserve(kKept + 1);
    out.push_back("(" + std::to_string(dropped_ + over) + " earlier lines left out)");
    out.insert(out.end(), std::make_move_iterator(fresh_.begin() + static_cast<long>(over)),
               std::make_move_iterator(fresh_.end()));
    fresh_.clear();
    dropped_ = 0;
    return out;
}

}  // namespace engine
