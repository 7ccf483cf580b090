#include "service.h"

#include "log.h"

#include <algorithm>

namespace frogrank {
namespace {

Reply refuse(const Rejection& r) { return Reply{r.status, r.reason + "\n"}; }

}  // namespace

bool RateLimiter::allow(std::string_view addr, int64_t now) {
    if (perMinute_ <= 0) return true;
    std::lock_guard lock(mutex_);
    if (buckets_.size() > 100'000) {
        // Forget addresses whose bucket has refilled: they start full anyway.
        std::erase_if(buckets_, [&](const auto& kv) {
            return kv.second.tokens + (now - kv.second.last) * perMinute_ / 60e6 >= burst_;
        });
    }
    auto [it, fresh] = buckets_.try_emplace(std::string(addr), Bucket{burst_, now});
    Bucket& b = it->second;
    b.tokens = std::min(burst_, b.tokens + std::max<int64_t>(0, now - b.last) * perMinute_ / 60e6);
    b.last = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

Service::Service(Store& store, Clock clock, ServiceOptions options)
    : store_(store), clock_(std::move(clock)), writeLimit_(options.writesPerMinute, options.writeBurst) {
    bodies_.store(std::make_shared<const Bodies>());
}

bool Service::start() {
    if (!reload()) return false;
    store_.watch([this](const StoreChange& change) { apply(change); });
    return true;
}

std::optional<RankList> buildList(Store& store, std::optional<int64_t> week) {
    // Walks the entries best first until the board is full; each name
    // usually needs only its first few rows.
    RankList list;
    std::optional<Entry> cursor;
    constexpr size_t pageSize = 1000;
    while (!list.full()) {
        auto page = store.rankedPage(week, cursor ? &*cursor : nullptr, pageSize);
        if (!page) return std::nullopt;
        for (const auto& e : *page) list.offer(e);
        if (page->size() < pageSize) break;
        cursor = page->back();
    }
    return list;
}

bool Service::reload() {
    std::lock_guard rebuild(reloadMutex_);
    return reloadLocked();
}

bool Service::reloadLocked() {
    {
        std::lock_guard lock(listsMutex_);
        reloading_ = true;
        duringReload_.clear();
    }
    int64_t week = weekStart(clock_());
    auto banned = store_.bans();
    auto weekList = banned ? buildList(store_, week) : std::nullopt;
    auto allTime = weekList ? buildList(store_, std::nullopt) : std::nullopt;
    std::lock_guard lock(listsMutex_);
    reloading_ = false;
    if (!allTime) {
        logEvent("error", "lists_reload_failed");
        return false;
    }
    lists_.weekStart = week;
    lists_.week = std::move(*weekList);
    lists_.allTime = std::move(*allTime);
    lists_.banned.clear();
    lists_.bannedAddrs.clear();
    for (const auto& ban : *banned) {
        if (ban.kind == Ban::Kind::name) lists_.banned.insert(ban.value);
        else if (auto prefix = AddressPrefix::parse(ban.value)) lists_.bannedAddrs.push_back(*prefix);
    }
    // Entries stored while the rows were read may be missing from them.
    for (const auto& e : duringReload_) offerLocked(e);
    duringReload_.clear();
    publishLocked();
    return true;
}

void Service::offerLocked(const Entry& entry) {
    if (lists_.banned.contains(entry.name)) return;
    if (weekStart(entry.at) == lists_.weekStart) lists_.week.offer(entry);
    lists_.allTime.offer(entry);
}

void Service::publishLocked() {
    auto bodies = std::make_shared<Bodies>();
    bodies->weekStart = lists_.weekStart;
    bodies->week = lists_.week.body();
    bodies->allTime = lists_.allTime.body();
    bodies_.store(std::move(bodies));
}

void Service::apply(const StoreChange& change) {
    if (change.kind == StoreChange::Kind::reload) {
        reload();
        return;
    }
    std::lock_guard lock(listsMutex_);
    if (reloading_) duringReload_.push_back(change.entry);
    bool banned = lists_.banned.contains(change.entry.name);
    bool inWeek = weekStart(change.entry.at) == lists_.weekStart;
    // Both lists take the entry; neither offer may be skipped.
    bool weekChanged = !banned && inWeek && lists_.week.offer(change.entry);
    bool allTimeChanged = !banned && lists_.allTime.offer(change.entry);
    bool changed = weekChanged || allTimeChanged;
    if (changed) publishLocked();
}

Reply Service::writeScore(std::string_view body, std::string_view addr) {
    int64_t now = clock_();
    if (!writeLimit_.allow(addr, now)) return Reply{429, "too many writes\n"};
    auto check = checkScoreWrite(body);
    if (!check.write) return refuse(check.rejection);
    {
        std::lock_guard lock(listsMutex_);
        if (lists_.banned.contains(check.write->name)) return Reply{403, "name banned\n"};
        if (addressBannedLocked(addr)) return Reply{403, "address banned\n"};
    }
    auto stored = store_.add(*check.write, now, addr);
    if (!stored) return Reply{503, "not stored\n"};
    apply(StoreChange{StoreChange::Kind::added, *stored});
    return Reply{200, "good"};
}

bool Service::addressBannedLocked(std::string_view addr) const {
    for (const auto& prefix : lists_.bannedAddrs)
        if (prefix.contains(addr)) return true;
    return false;
}

Reply Service::readScores(std::string_view body) {
    auto check = checkScoreRead(body);
    if (!check.kind) return refuse(check.rejection);
    auto bodies = bodies_.load();
    if (clock_() >= bodies->weekStart + weekMicros) {
        // Monday 00:00 UTC has passed: the week list starts over. Readers
        // that arrive together wait for one rebuild.
        std::lock_guard rebuild(reloadMutex_);
        bodies = bodies_.load();
        if (clock_() >= bodies->weekStart + weekMicros) {
            if (!reloadLocked()) return Reply{503, "lists unavailable\n"};
            bodies = bodies_.load();
        }
    }
    return Reply{200, *check.kind == ListKind::week ? bodies->week : bodies->allTime};
}

Reply Service::levelEntry(std::string_view script, std::string_view rawQuery, std::string_view addr) {
    int64_t now = clock_();
    if (!writeLimit_.allow(addr, now)) return Reply{429, "too many writes\n"};
    auto check = checkLevelEntry(script, rawQuery);
    if (!check.entry) return refuse(check.rejection);
    {
        std::lock_guard lock(listsMutex_);
        if (addressBannedLocked(addr)) return Reply{403, "address banned\n"};
    }
    if (!store_.addLevelEntry(*check.entry, now, addr)) return Reply{503, "not stored\n"};
    return Reply{200, "ok\n"};
}

Reply Service::health() {
    if (!store_.healthy()) return Reply{503, R"({"status":"unavailable"})" "\n", "application/json"};
    nlohmann::json state = {{"status", "ok"}, {"backend", store_.backend()}};
    {
        std::lock_guard lock(listsMutex_);
        state["week_entries"] = lists_.week.entries().size();
        state["all_time_entries"] = lists_.allTime.entries().size();
        state["week_start"] = isoTime(lists_.weekStart);
    }
    return Reply{200, state.dump() + "\n", "application/json"};
}

}  // namespace frogrank
