/*
 * Collects stored rows worth an operator's look and turns them into one ranked, trimmed report.
 * Rows go through add one at a time, which copies the flagged ones and files upload times under
 * name, address and prefix. The report sorts copies and leaves the collected state alone, so more
 * rows can be added and a new report asked for afterwards.
 */
#include "moderation/suspects.h"

#include "limits/addressKeys.h"
#include "validate.h"

#include <algorithm>
#include <tuple>

namespace frogrank {
namespace {

// The most uploads inside any window of `window` microseconds, and where it starts.
std::pair<size_t, int64_t> busiest(std::vector<int64_t> times, int64_t window) {
    std::sort(times.begin(), times.end());
    std::pair<size_t, int64_t> best{0, 0};
    // The window slides over the sorted times and excludes its far end: with a window of 10 and
    // times 0, 4, 9, 10, the 10 pushes out the 0. Both stretches then hold 3, and the strict
    // comparison keeps the earlier, {3, 0}. The window must be positive, since the inner loop
    // stops at the latest when first reaches last and the difference is 0.
    for (size_t first = 0, last = 0; last < times.size(); ++last) {
        while (times[last] - times[first] >= window) ++first;
        if (last - first + 1 > best.first) best = {last - first + 1, times[first]};
    }
    return best;
}

}  // namespace

void SuspectFinder::add(const StoredRow& row) {
    // A ceiling of 0 is left out, because a score of 0 would count as near it. With the default
    // share of 0.9, a ceiling of 1000 flags scores from 900 up.
    if (auto ceiling = scoreCeiling(row.jumps); ceiling && *ceiling > 0 && row.score >= rules_.nearCeiling * *ceiling)
        near_.push_back({row, *ceiling});
    bool onBoard = board_.contains(row.id);
    auto count = [&](Suspects::Burst::By by, const std::string& key) {
        Group& g = groups_[static_cast<int>(by)][key];
        g.times.push_back(row.at);
        g.onBoard += onBoard;
    };
    // Every player who typed no name is "noname": their uploads are many people's.
    if (row.name != "noname") count(Suspects::Burst::By::name, row.name);
    if (!row.addr.empty() && row.addr != "import") {
        AddressKeys keys = addressKeys(row.addr);
        count(Suspects::Burst::By::addr, keys.own);
        if (!keys.prefix.empty()) count(Suspects::Burst::By::prefix, keys.prefix);
    }
    if (!row.verified) unverified_.push_back(row);
    if (row.taps.jumps > 0 && (row.taps.medianMs < rules_.fastMedianMs || row.taps.fastRun >= rules_.fastRun))
        fastTaps_.push_back(row);
    if (row.held) held_.push_back(row);
}

Suspects SuspectFinder::report(size_t limit) const {
    Suspects out;
    out.nearCeiling = near_;
    std::sort(out.nearCeiling.begin(), out.nearCeiling.end(), [](const auto& a, const auto& b) {
        return a.row.score != b.row.score ? a.row.score > b.row.score : a.row.id < b.row.id;
    });
    if (out.nearCeiling.size() > limit) out.nearCeiling.resize(limit);
    for (int by = 0; by < 3; ++by) {
        for (const auto& [who, group] : groups_[by]) {
            // Too few uploads in total cannot fill any window, so the sort in busiest is spared.
            if (group.times.size() < rules_.burstUploads) continue;
            auto [uploads, from] = busiest(group.times, rules_.burstWindow);
            if (uploads >= rules_.burstUploads)
                out.bursts.push_back({static_cast<Suspects::Burst::By>(by), who, uploads, from, group.onBoard});
        }
    }
    // Groups come out of a hash map in no fixed order; breaking ties by kind and then key keeps
    // the report, and what the limit cuts off, the same from run to run.
    std::sort(out.bursts.begin(), out.bursts.end(), [](const auto& a, const auto& b) {
        return a.uploads != b.uploads ? a.uploads > b.uploads : std::tie(a.by, a.who) < std::tie(b.by, b.who);
    });
    out.boardPlaces = board_.size();
    if (out.bursts.size() > limit) out.bursts.resize(limit);
    auto highest = [limit](std::vector<StoredRow> rows) {
        auto higher = [](const StoredRow& a, const StoredRow& b) {
            return a.score != b.score ? a.score > b.score : a.id < b.id;
        };
        size_t keep = std::min(limit, rows.size());
        std::partial_sort(rows.begin(), rows.begin() + static_cast<long>(keep), rows.end(), higher);
        rows.resize(keep);
        return rows;
    };
    out.unverified = highest(unverified_);
    out.fastTaps = highest(fastTaps_);
    out.held = highest(held_);
    return out;
}

}  // namespace frogrank
