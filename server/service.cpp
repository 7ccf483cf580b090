/*
 * Checks requests, stores what passes and keeps the ranked lists in memory. A score write goes
 * through checkWrite, then a replay if it carries a recording and a pool is set, then store() on a
 * database thread, which hands the new entry to apply(). The lists in lists_ change under
 * listsMutex_, and publishLocked turns them into an immutable Bodies snapshot that score reads
 * load without that lock. Rebuilds run one at a time under reloadMutex_, which is taken before
 * listsMutex_. Deadlines use the steady clock, while entry times, weeks and rate limits use
 * clock_.
 */
#include "service.h"

#include "replay/replayPool.h"

#include "limits/addressKeys.h"
#include "log.h"

#include <algorithm>
#include <chrono>
#include <future>

namespace frogrank {
namespace {

Reply refuse(const Rejection& r) { return Reply{r.status, r.reason + "\n"}; }

// Times one database call into the metrics.
class CallTimer {
public:
    CallTimer(Metrics& metrics, DatabaseCall call) : metrics_(metrics), call_(call) {}
    // Reporting from the destructor covers early returns too: the time runs from construction to
    // the end of the enclosing scope, so that scope should hold the database work and little else.
    ~CallTimer() {
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_);
        metrics_.databaseCall(call_, micros.count());
    }
    // A copy would report the same call a second time when it is destroyed.
    CallTimer(const CallTimer&) = delete;
    CallTimer& operator=(const CallTimer&) = delete;

private:
    Metrics& metrics_;
    DatabaseCall call_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

// tickets_ stays null when the options give no tickets or give tickets that are switched off, so
// the rest of the class needs just the one null test. Without metrics in the options, counts go to
// ownMetrics_, so metrics_ can be used unconditionally.
Service::Service(Store& store, Clock clock, ServiceOptions options)
    : store_(store), clock_(std::move(clock)),
      writeLimit_({options.writesPerMinute, options.writeBurst}, options.perPrefix),
      ticketLimit_(options.ticketsPerAddress, {}), watchLimit_(options.watchesPerAddress, {}),
      tickets_(options.tickets && options.tickets->on() ? options.tickets : nullptr), holdAbove_(options.holdAbove),
      metrics_(options.metrics ? *options.metrics : ownMetrics_), verifiedOnly_(options.verifiedOnly),
      replays_(options.replays), dbTimeout_(options.dbTimeout) {
    // Readers dereference bodies_ without a null test, so it holds an empty snapshot before the
    // first reload.
    bodies_.store(std::make_shared<const Bodies>());
}

// The watch callback captures this, so it is removed before the members it uses are destroyed.
Service::~Service() { store_.unwatch(); }

// Fails if the lists can't be loaded, and then no watch is set. The result of checkStore goes to
// readiness_ and does not stop the start.
bool Service::start() {
    if (!reload()) return false;
    checkStore();
    store_.watch([this](const StoreChange& change) { apply(change); });
    return true;
}

// With no week the list is the all-time one. One failed page gives nullopt for the whole list, so
// a partly read board is not mistaken for a complete one.
std::optional<RankList> buildList(Store& store, std::optional<int64_t> week, bool verifiedOnly) {
    // Walks the entries best first until the board is full; each name
    // usually needs only its first few rows.
    RankList list;
    // The last entry of the page before, from which the store continues; empty for the first page.
    std::optional<Entry> cursor;
    constexpr size_t pageSize = 1000;
    while (!list.full()) {
        auto page = store.rankedPage(week, cursor ? &*cursor : nullptr, pageSize, verifiedOnly);
        if (!page) return std::nullopt;
        for (const auto& e : *page) list.offer(e);
        // A short page is the last: 2300 rows come as 1000, 1000 and 300. With exactly 2000 rows a
        // third, empty page ends the loop here, before back() could be called on it.
        if (page->size() < pageSize) break;
        cursor = page->back();
    }
    return list;
}

// For callers that don't hold reloadMutex_; readScores already does, so it calls reloadLocked
// directly.
bool Service::reload() {
    std::lock_guard rebuild(reloadMutex_);
    return reloadLocked();
}

// Needs reloadMutex_ held. The database is read with listsMutex_ released, so writes go on
// meanwhile; apply() notes their entries in duringReload_, and they are offered again once the new
// lists are in place. On failure the old lists and snapshot stay in use.
bool Service::reloadLocked() {
    {
        std::lock_guard lock(listsMutex_);
        reloading_ = true;
        duringReload_.clear();
    }
    int64_t week = weekStart(clock_());
    std::optional<std::vector<Ban>> banned;
    std::optional<RankList> weekList, allTime;
    {
        CallTimer timer(metrics_, DatabaseCall::rebuild);
        banned = store_.bans();
        // A step is skipped when the one before it failed, so allTime holds a value just when all
        // three reads succeeded. The single test of allTime below relies on this.
        weekList = banned ? buildList(store_, week, verifiedOnly_) : std::nullopt;
        allTime = weekList ? buildList(store_, std::nullopt, verifiedOnly_) : std::nullopt;
    }
    metrics_.listRebuild();
    std::lock_guard lock(listsMutex_);
    // Cleared before the failure test, or apply() would go on filling duringReload_ after a failed
    // rebuild.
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

// Needs listsMutex_. Bans and holds are tested here because apply() queues an entry before looking
// at either, and the bans may have changed with this reload. An entry from another week goes to
// the all-time list alone.
void Service::offerLocked(const Entry& entry) {
    if (lists_.banned.contains(entry.name) || entry.held) return;
    if (weekStart(entry.at) == lists_.weekStart) lists_.week.offer(entry);
    lists_.allTime.offer(entry);
}

// Needs listsMutex_, so both bodies show the same moment. The pointer is swapped, not the
// contents: a reader still holding the old snapshot can finish with it.
void Service::publishLocked() {
    auto bodies = std::make_shared<Bodies>();
    bodies->weekStart = lists_.weekStart;
    bodies->week = lists_.week.body();
    bodies->allTime = lists_.allTime.body();
    bodies->weekEntries = lists_.week.entries().size();
    bodies->allTimeEntries = lists_.allTime.entries().size();
    bodies_.store(std::move(bodies));
}

void Service::apply(const StoreChange& change) {
    // Handled before listsMutex_ is taken, because the reload locks it itself.
    if (change.kind == StoreChange::Kind::reload) {
        reload();
        return;
    }
    std::lock_guard lock(listsMutex_);
    // The current lists take the entry below as well, but the rebuild replaces them, so it must
    // also be queued for the new ones.
    if (reloading_) duringReload_.push_back(change.entry);
    bool banned = lists_.banned.contains(change.entry.name) || (verifiedOnly_ && !change.entry.verified) ||
                  change.entry.held;
    bool inWeek = weekStart(change.entry.at) == lists_.weekStart;
    // Both lists take the entry; neither offer may be skipped.
    bool weekChanged = !banned && inWeek && lists_.week.offer(change.entry);
    bool allTimeChanged = !banned && lists_.allTime.offer(change.entry);
    bool changed = weekChanged || allTimeChanged;
    // An entry that changes neither list leaves the snapshot alone and saves building both bodies.
    if (changed) {
        publishLocked();
        metrics_.listBodyUpdate();
    }
}

// A write whose recording waits for its replay.
struct Service::PendingWrite {
    ScoreWrite write;
    std::string field;  // the recording, kept with the entry once it plays
    std::string addr;
    // When the upload arrived, by clock_. The entry is stored with this time, so one sent just
    // before the week ends counts in that week even if its replay finishes after.
    int64_t at = 0;
    ToDatabase toDatabase;
    ReplyTo done;
};

// Returns the refusal, or nullopt with write filled in. The rate limit comes first, so malformed
// bodies use it up too. Bans are looked up in memory, without a database call.
std::optional<Reply> Service::checkWrite(std::string_view body, std::string_view addr, int64_t now,
                                         std::optional<ScoreWrite>& write) {
    if (!writeLimit_.allow(addr, now)) return Reply{429, "too many writes\n"};
    auto check = checkScoreWrite(body);
    if (!check.write) return refuse(check.rejection);
    {
        std::lock_guard lock(listsMutex_);
        if (lists_.banned.contains(check.write->name)) return Reply{403, "name banned\n"};
        if (addressBannedLocked(addr)) return Reply{403, "address banned\n"};
    }
    write = std::move(check.write);
    return std::nullopt;
}

// Calls done once on whichever path the write takes: refused here, turned away by the replay pool,
// or settled in the database step.
void Service::writeScore(std::string_view body, std::string_view addr, Deadline arrived, const ToDatabase& toDatabase,
                         ReplyTo done) {
    int64_t now = clock_();
    std::optional<ScoreWrite> write;
    if (auto refusal = checkWrite(body, addr, now, write)) return done(std::move(*refusal));
    // With no recording, or no pool to play it, the write is stored unverified and any recording
    // is dropped. Its deadline counts from arrival, so time spent queued for a database thread
    // uses it up.
    if (write->replay.empty() || !replays_) {
        write->replay.clear();
        return toDatabase([this, write = std::move(*write), addr = std::string(addr), now, by = arrived + dbTimeout_,
                           done = std::move(done)] { done(store(write, now, addr, by)); });
    }
    // Copies the recording for the pool, so this must come before the move into field below.
    ReplayRequest request{write->replay, write->score, write->jumps, addressKeys(addr).own};
    std::string field = std::move(write->replay);
    write->replay.clear();
    // Shared, because the replay callback, the database step and the busy reply below all need it,
    // and the first two run after this function may have returned.
    auto pending = std::make_shared<PendingWrite>(
        PendingWrite{std::move(*write), std::move(field), std::string(addr), now, toDatabase, std::move(done)});
    bool queued = replays_->submit(std::move(request), [this, pending](ReplayVerdict verdict) {
        // On a replay thread: the database step goes back to the database threads, its deadline counted from now.
        Deadline by = std::chrono::steady_clock::now() + dbTimeout_;
        pending->toDatabase([this, pending, verdict = std::move(verdict), by]() mutable {
            auto refusal = judgeRecording(pending->write, verdict, pending->at, by);
            // judgeRecording has to run first, as it sets verified. A write that ends up
            // unverified is stored without its recording.
            if (pending->write.verified) pending->write.recording = std::move(pending->field);
            pending->done(refusal ? std::move(*refusal) : store(pending->write, pending->at, pending->addr, by));
        });
    });
    if (!queued) {
        metrics_.replay(ReplayResult::busy);
        pending->done(
            Reply{503, "not stored: replays busy\n", "text/plain; charset=utf-8", replays_->retryAfterSeconds()});
    }
}

// Blocks until the reply is there. Database steps run in place on whichever thread reaches them,
// which for a played recording is a replay thread. The callback refers to the local promise, which
// get() keeps alive by waiting; a second call of done would make set_value throw.
Reply Service::writeScore(std::string_view body, std::string_view addr) {
    std::promise<Reply> reply;
    auto ready = reply.get_future();
    writeScore(
        body, addr, std::chrono::steady_clock::now(), [](std::function<void()> step) { step(); },
        [&reply](Reply r) { reply.set_value(std::move(r)); });
    return ready.get();
}

ReplayQueueStats Service::replayQueue() const {
    return replays_ ? ReplayQueueStats{replays_->waiting(), replays_->playing()} : ReplayQueueStats{};
}

void Service::drainReplays() {
    if (replays_) replays_->drain();
}

Reply Service::store(const ScoreWrite& write, int64_t at, std::string_view addr, Deadline by) {
    // A write that waited past its deadline for a thread is answered without a database call.
    if (std::chrono::steady_clock::now() >= by) {
        readiness_.noteWrite(false, clock_());
        return Reply{503, "not stored\n"};
    }
    std::optional<Entry> stored;
    {
        CallTimer timer(metrics_, DatabaseCall::add);
        ScoreWrite held = write;
        // Strictly above: with a limit of 5000, a score of 5000 ranks and 5001 is held. A held
        // entry is stored and answered like any other, but apply() keeps it off the lists.
        held.held = holdAbove_ && write.score > *holdAbove_;
        stored = store_.add(held, at, addr, by);
    }
    readiness_.noteWrite(stored.has_value(), clock_());
    if (!stored) return Reply{503, "not stored\n"};
    // Updates the lists before the reply goes out, without waiting for the store's watch to report
    // the entry.
    apply(StoreChange{StoreChange::Kind::added, *stored});
    return Reply{200, "good"};
}

bool Service::addressBannedLocked(std::string_view addr) const {
    for (const auto& prefix : lists_.bannedAddrs)
        if (prefix.contains(addr)) return true;
    return false;
}

// Returns a refusal, or nullopt when the write should be stored. In that case write.verified tells
// whether the recording proved the score, and otherwise replayNote says why not.
std::optional<Reply> Service::judgeRecording(ScoreWrite& write, const ReplayVerdict& verdict, int64_t arrived,
                                             Deadline by) {
    if (verdict.kind == ReplayVerdict::Kind::busy) {
        metrics_.replay(ReplayResult::busy);
        return Reply{503, "not stored: replays busy\n", "text/plain; charset=utf-8", replays_->retryAfterSeconds()};
    }
    if (verdict.kind == ReplayVerdict::Kind::refused) {
        // A refusal without a seed counts as a bad recording, one with a seed as a mismatch.
        metrics_.replay(verdict.seed.empty() ? ReplayResult::bad : ReplayResult::mismatched);
        return Reply{422, verdict.reason + "\n"};
    }
    // A ticket that is not ours, too old, or younger than the round's play says nothing about the rest.
    if (tickets_ && !verdict.ticket.empty())
        if (auto refusal = ticketRefusal(tickets_->check(verdict.ticket, verdict.afterTicket, arrived / 1000)))
            return refusal;
    // A recording ranks once: the same round uploaded again, under any name, is refused.
    auto used = std::chrono::steady_clock::now() < by ? store_.seedUsed(verdict.seed, by) : std::nullopt;
    if (!used) return Reply{503, "not stored\n"};
    if (*used) {
        metrics_.replay(ReplayResult::reused);
        return Reply{422, "recording already used by another entry\n"};
    }
    write.seed = verdict.seed;
    // Made by a build whose content this server does not hold: stored, unverified, with the reason.
    if (verdict.kind == ReplayVerdict::Kind::unknownBuild) {
        metrics_.replay(ReplayResult::unknownBuild);
        write.replayNote = verdict.reason;
        return std::nullopt;
    }
    write.taps = verdict.taps;
    if (auto refusal = judgeTicket(write, verdict, arrived, by)) return refusal;
    // A note left by judgeTicket means the write is stored but must not be marked verified.
    if (!write.replayNote.empty()) return std::nullopt;
    metrics_.replay(ReplayResult::verified);
    write.verified = true;
    return std::nullopt;
}

// A refusal stops the write; nullopt with replayNote set stores it unverified; nullopt without a
// note lets judgeRecording mark it verified.
std::optional<Reply> Service::judgeTicket(ScoreWrite& write, const ReplayVerdict& verdict, int64_t arrived,
                                          Deadline by) {
    if (!tickets_) {
        // A round dealt by a server with keys, uploaded to one without: nothing here can check the ticket.
        if (!verdict.ticket.empty()) write.replayNote = "ticket not checked";
        return std::nullopt;
    }
    // Played as sent, but on a field the player's own build chose and at a pace nobody can check.
    if (verdict.ticket.empty()) {
        metrics_.replay(ReplayResult::unticketed);
        write.replayNote = "no ticket";
        return std::nullopt;
    }
    // Checked before the recording's own seed (judgeRecording); what is left is whether it was used.
    auto used = std::chrono::steady_clock::now() < by ? store_.ticketUsed(verdict.ticket, by) : std::nullopt;
    if (!used) return Reply{503, "not stored\n"};
    if (*used) return ticketRefusal("ticket already used");
    write.ticket = verdict.ticket;
    return std::nullopt;
}

// An empty reason means the ticket passed, so the result of a ticket check can be handed straight
// in.
std::optional<Reply> Service::ticketRefusal(const std::string& why) {
    if (why.empty()) return std::nullopt;
    metrics_.replay(ReplayResult::ticketRefused);
    logEvent("info", "ticket_refused", {{"reason", why}});
    return Reply{422, why + "\n"};
}

Reply Service::readScores(std::string_view body) {
    auto check = checkScoreRead(body);
    if (!check.kind) return refuse(check.rejection);
    // Holding this pointer keeps the snapshot alive even if a write publishes a new one meanwhile.
    auto bodies = bodies_.load();
    if (clock_() >= bodies->weekStart + weekMicros) {
        // Monday 00:00 UTC has passed: the week list starts over. Readers
        // that arrive together wait for one rebuild.
        std::lock_guard rebuild(reloadMutex_);
        bodies = bodies_.load();
        // Tested again under the lock: of ten readers arriving together after the week turns, the
        // first rebuilds and the other nine find the new week here. If the rebuild fails, the next
        // reader in line tries again.
        if (clock_() >= bodies->weekStart + weekMicros) {
            if (!reloadLocked()) return Reply{503, "lists unavailable\n"};
            bodies = bodies_.load();
        }
    }
    metrics_.listCacheHit();
    return Reply{200, *check.kind == ListKind::week ? bodies->week : bodies->allTime};
}

Reply Service::dealTicket(std::string_view body, std::string_view addr) {
    // A malformed request is refused before the limit is charged, unlike in checkWrite.
    if (auto bad = checkTicketRequest(body)) return refuse(*bad);
    if (!tickets_) return Reply{404, "tickets off\n"};
    int64_t now = clock_();
    if (!ticketLimit_.allow(addr, now)) return Reply{429, "too many requests\n"};
    std::string ticket = tickets_->deal(now / 1000);
    if (ticket.empty()) return Reply{503, "no ticket\n"};
    return Reply{200, std::move(ticket)};
}

std::shared_ptr<const WatchBody> Service::cachedWatch(int64_t id) {
    std::lock_guard lock(watchMutex_);
    auto it = watchCache_.find(id);
    return it == watchCache_.end() ? nullptr : it->second;
}

// Drops the body added longest ago once the cache is over its size, however often it was watched.
void Service::keepWatch(int64_t id, std::shared_ptr<const WatchBody> body) {
    std::lock_guard lock(watchMutex_);
    // Two requests can miss the cache for the same id and both build the body. The second insert
    // fails and returns here, which keeps watchOrder_ at one element per cached id.
    if (!watchCache_.emplace(id, std::move(body)).second) return;
    watchOrder_.push_back(id);
    if (watchOrder_.size() > watchCacheSize) {
        watchCache_.erase(watchOrder_.front());
        watchOrder_.pop_front();
    }
}

// Finds the row under listsMutex_ and copies the entry, so the lock is free again before the
// database is read.
Reply Service::watchRecording(std::string_view body, std::string_view addr, bool gzip, Deadline arrived) {
    auto check = checkWatchRequest(body);
    if (!check.request) return refuse(check.rejection);
    if (!watchLimit_.allow(addr, clock_())) return Reply{429, "too many requests\n"};
    const WatchRequest& w = *check.request;
    std::optional<Entry> entry;
    {
        std::lock_guard lock(listsMutex_);
        const auto& rows = (w.list == ListKind::week ? lists_.week : lists_.allTime).entries();
        auto shows = [&](const Entry& e) {
            // Rebuilds the line as the board shows it: score 120, name ann and jump text 3 give
            // "120=ann,3". Comparing the whole line catches a row that now belongs to another
            // entry.
            return std::to_string(e.score) + "=" + e.name + "," + e.jumpText == w.shown;
        };
        size_t top = std::min<size_t>(rows.size(), watchableRows);
        // The row asked for, or where the same line has moved to among the top rows since the board was read.
        if (static_cast<size_t>(w.row) <= top && shows(rows[w.row - 1])) entry = rows[w.row - 1];
        for (size_t i = 0; !entry && i < top; ++i)
            if (shows(rows[i])) entry = rows[i];
    }
    if (!entry) return Reply{404, "not on the board\n"};
    if (!entry->verified) return Reply{404, "no recording\n"};
    // The cache is consulted after the board, so a cached recording whose entry has left the lists
    // is no longer served.
    auto watch = cachedWatch(entry->id);
    if (!watch) {
        std::optional<std::string> field;
        if (std::chrono::steady_clock::now() < arrived + dbTimeout_)
            field = store_.recording(entry->id, arrived + dbTimeout_);
        // No value means the read failed or came too late, which is a 503; an empty field means
        // the entry has no recording, which is a 404.
        if (!field) return Reply{503, "not read\n"};
        auto made = field->empty() ? std::nullopt : frogrank::watchBody(*field);
        if (!made) return Reply{404, "no recording\n"};
        watch = std::make_shared<const WatchBody>(std::move(*made));
        keepWatch(entry->id, watch);
    }
    // Falls back to the plain body when there is no gzip form. The encoding below is set under the
    // same condition, so that it matches the bytes sent.
    Reply reply{200, gzip && !watch->gzip.empty() ? watch->gzip : watch->plain};
    if (gzip && !watch->gzip.empty()) reply.contentEncoding = "gzip";
    return reply;
}

Reply Service::levelEntry(std::string_view script, std::string_view rawQuery, std::string_view addr, Deadline arrived) {
    int64_t now = clock_();
    // Draws on the same limit as score writes, so an address's level entries and scores count
    // together.
    if (!writeLimit_.allow(addr, now)) return Reply{429, "too many writes\n"};
    auto check = checkLevelEntry(script, rawQuery);
    if (!check.entry) return refuse(check.rejection);
    {
        std::lock_guard lock(listsMutex_);
        if (addressBannedLocked(addr)) return Reply{403, "address banned\n"};
    }
    bool stored = false;
    Deadline by = arrived + dbTimeout_;
    if (std::chrono::steady_clock::now() < by) {
        CallTimer timer(metrics_, DatabaseCall::levelAdd);
        stored = store_.addLevelEntry(*check.entry, now, addr, by);
    }
    // Also reached when the deadline had passed and no call was made, so that counts as a failed
    // write in readiness_.
    readiness_.noteWrite(stored, clock_());
    if (!stored) return Reply{503, "not stored\n"};
    return Reply{200, "ok\n"};
}

Reply Service::alive() const {
    return Reply{200,
                 R"({"status":"alive"})"
                 "\n",
                 "application/json"};
}

// Answers from what earlier writes and checks noted in readiness_, without querying the database
// itself. The counts come from the published snapshot, so no list lock is needed.
Reply Service::health() const {
    auto state = readiness_.state(clock_());
    if (!state.ready) {
        nlohmann::json body = {{"status", "unavailable"}, {"reason", state.reason}};
        return Reply{503, body.dump() + "\n", "application/json"};
    }
    auto bodies = bodies_.load();
    nlohmann::json body = {{"status", "ok"},
                           {"backend", store_.backend()},
                           {"week_entries", bodies->weekEntries},
                           {"all_time_entries", bodies->allTimeEntries},
                           {"week_start", isoTime(bodies->weekStart)}};
    return Reply{200, body.dump() + "\n", "application/json"};
}

// Times the check and notes its result, which health() then takes into account.
void Service::checkStore() {
    bool answered = false;
    {
        CallTimer timer(metrics_, DatabaseCall::check);
        answered = store_.healthy();
    }
    readiness_.noteCheck(answered, clock_());
}

}  // namespace frogrank
