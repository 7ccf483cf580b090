/*
 * Keeps a ranking board sorted as entries are offered, works out where a week starts, and writes
 * the board as the reply text. offer relies on the entries already being in the order ranksBefore
 * sets, and leaves them so.
 */
#include "rankList.h"

#include <algorithm>

namespace frogrank {
namespace {

bool sharesSlot(const Entry& a, const Entry& b) { return a.name == b.name && a.name != "noname"; }

}  // namespace

bool ranksBefore(const Entry& a, const Entry& b) { return a.score != b.score ? a.score > b.score : a.id < b.id; }

int64_t weekStart(int64_t at) {
    constexpr int64_t day = 86400 * microsPerSecond;
    // Rounds down for times before 1970 as well: -1 gives day -1, where plain division would give
    // 0.
    int64_t days = at >= 0 ? at / day : -((-at + day - 1) / day);
    // 1970-01-01 was a Thursday: three days after a Monday.
    int64_t sinceMonday = ((days + 3) % 7 + 7) % 7;
    return (days - sinceMonday) * day;
}

bool RankList::offer(const Entry& entry) {
    auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == entry.id; });
    if (same != entries_.end()) return false;
    auto slot = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return sharesSlot(e, entry); });
    if (slot != entries_.end() && !ranksBefore(entry, *slot)) return false;
    auto place = std::lower_bound(entries_.begin(), entries_.end(), entry, ranksBefore);
    // A name already listed skips this test, since its better entry replaces the old one and the
    // board doesn't grow.
    if (slot == entries_.end() && static_cast<size_t>(place - entries_.begin()) >= cap_) return false;
    bool hadSlot = slot != entries_.end();
    // Saved as an index because insert invalidates the iterators.
    size_t slotIndex = slot - entries_.begin();
    entries_.insert(place, entry);
    // The name's older, lower entry now sits one further down.
    if (hadSlot) entries_.erase(entries_.begin() + slotIndex + 1);
    if (entries_.size() > cap_) entries_.pop_back();
    return true;
}

std::string RankList::body() const {
    std::string out;
    out.reserve(entries_.size() * 24);
    for (const auto& e : entries_) {
        out += std::to_string(e.score);
        out += '=';
        out += e.name;
        out += ',';
        out += e.jumpText;
        out += '\n';
    }
    return out;
}

}  // namespace frogrank
