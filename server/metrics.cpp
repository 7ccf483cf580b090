/*
 * Counts what the server does and prints the counts in the Prometheus text format. Request threads
 * add to atomic counters with relaxed ordering, as no counter guards other data; only the refusal
 * map, whose keys appear as they are first needed, takes a mutex. A scrape calls render, which
 * reads each counter on its own, so figures in one reply may be a few requests apart.
 */
#include "metrics.h"

#include <algorithm>
#include <cstdio>

namespace frogrank {
namespace {

// Indexed by the numeric value of Route, so the order must be that of the enum.
constexpr std::array<const char*, 9> routeNames{"write",  "read",    "level",  "ticket", "watch",
                                                "health", "metrics", "static", "other"};
// Indexed by the numeric value of DatabaseCall, in the same way.
constexpr std::array<const char*, 4> callNames{"add", "level_add", "check", "rebuild"};

// The labels a refusal counts under: the server's own reply texts. A text that carries what a client sent
// (a recording's start value, a reader's complaint) counts under the family before its ": ", or as "other",
// so no client can add a label or put its bytes in the scrape.
constexpr std::array<std::string_view, 52> refusalReasons{
    "busy",           // connections over a limit
    "post expected",  // routes
    "get expected",
    "form expected",
    "not found",
    "too large",
    "bad request",
    "unknown field",  // the form
    "repeated field",
    "missing field",
    "broken form encoding",
    "empty recording",
    "check value differs from score",
    "entry is not SCORE=NAME,JUMP",
    "bad score",
    "bad jump count",
    "score impossible for the jump count",
    "unknown list",
    "unknown level script",
    "entry is not NAME=TIME",
    "bad time",
    "empty name",  // names
    "name too long",
    "raw separator in name",
    "name not in the game's escaped form",
    "name not UTF-8",
    "control character in name",
    "too many writes",  // the service
    "name banned",
    "address banned",
    "recording already used by another entry",
    "ticket not valid",  // round tickets
    "ticket expired",
    "ticket already used",
    "recording played longer than its ticket is old",
    "tickets off",
    "too many requests",  // tickets and watching
    "not on the board",
    "no recording",
    "recording ends where the game offers no upload",  // replays
    "recording plays to another score",
    "recording lands another number of times",
    "replay took longer than allowed",
    "recording too large",
    "recording is not base64url",
    "recording does not unpack within its cap",
    "bad recording",
    "broken header",
    "not a recording",
    "start value not allowed",
    "other",
};

// Called once per metric name, before its samples, since the format wants a family's HELP and TYPE
// lines ahead of them and not repeated.
void header(std::string& out, const char* name, const char* type, const char* help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// `labels` arrives as finished name="value" pairs without the braces; an empty string leaves the
// braces out. Quoting is up to the caller.
void sample(std::string& out, const std::string& name, const std::string& labels, const char* value) {
    out += name;
    if (!labels.empty()) out += "{" + labels + "}";
    out += ' ';
    out += value;
    out += '\n';
}

void sample(std::string& out, const std::string& name, const std::string& labels, uint64_t value) {
    sample(out, name, labels, std::to_string(value).c_str());
}

// Keeps a negative int readable, where a conversion to uint64_t would print a huge number.
void sample(std::string& out, const std::string& name, const std::string& labels, int value) {
    sample(out, name, labels, std::to_string(value).c_str());
}

// Splits with integer arithmetic, so a large sum keeps its last microsecond: 1,500,042 prints as
// 1.500042. The %06 padding matters, as without it the fraction 42 would read as .42.
void seconds(std::string& out, const std::string& name, const std::string& labels, uint64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(micros / 1000000),
                  static_cast<unsigned long long>(micros % 1000000));
    sample(out, name, labels, text);
}

// Label values are texts of the server's own (refusalReasons), but quotes and backslashes are escaped anyway.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // A raw line break would end the sample in the middle of its label, so it becomes a space.
        out += c == '\n' ? ' ' : c;
    }
    return out + "\"";
}

// Prints one histogram from buckets that each hold only their own range. The format wants
// cumulative ones, so stored counts of 3, 2 and 1 come out as 3, 5 and 6.
template <class H>
void histogram(std::string& out, const char* name, const std::string& labels, const H& h) {
    uint64_t running = 0;
    for (size_t i = 0; i < h.buckets.size(); ++i) {
        running += h.buckets[i].load(std::memory_order_relaxed);
        // The bucket past the last bound is the open-ended one. to_string gives six decimals, so a
        // bound of 250,000 becomes "0.250000" and is trimmed to "0.25", while 1,000,000 goes from
        // "1.000000" through "1." to "1".
        std::string le = i < Metrics::bucketMicros.size() ? std::to_string(Metrics::bucketMicros[i] / 1e6) : "+Inf";
        if (le != "+Inf") {
            le.erase(le.find_last_not_of('0') + 1);
            if (le.back() == '.') le.pop_back();
        }
        sample(out, std::string(name) + "_bucket", labels + ",le=\"" + le + "\"", running);
    }
    seconds(out, std::string(name) + "_sum", labels, h.sumMicros.load(std::memory_order_relaxed));
    // Taken from `running` and not from a counter of its own, so it equals the +Inf bucket even
    // while add runs on another thread. The sum is loaded separately and may differ by a request
    // in progress.
    sample(out, std::string(name) + "_count", labels, running);
}

}  // namespace

// The result points either into `text` or at a constant, so it must not outlive the caller's text.
// "start value not allowed: 7" gives "start value not allowed", and an unlisted text gives
// "other". A new refusal text needs an entry in refusalReasons to get a label of its own.
std::string_view refusalLabel(std::string_view text) {
    auto known = [](std::string_view t) {
        return std::find(refusalReasons.begin(), refusalReasons.end(), t) != refusalReasons.end();
    };
    if (known(text)) return text;
    // Only the first ": " is tried, so a later one inside a client's own text cannot affect the
    // family.
    size_t colon = text.find(": ");
    if (colon != std::string_view::npos && known(text.substr(0, colon))) return text.substr(0, colon);
    return "other";
}

// Bounds are inclusive, as `le` means less than or equal: a time equal to a bound lands in that
// bound's bucket. A time above them all leaves i one past the last bound, which is why `buckets`
// needs one more slot than bucketMicros.
void Metrics::Histogram::add(int64_t micros) {
    size_t i = 0;
    while (i < bucketMicros.size() && micros > bucketMicros[i]) ++i;
    buckets[i].fetch_add(1, std::memory_order_relaxed);
    // A negative time, possible if a clock steps back, falls in the first bucket and adds 0; cast
    // unclamped, it would wrap the unsigned sum.
    sumMicros.fetch_add(static_cast<uint64_t>(std::max<int64_t>(micros, 0)), std::memory_order_relaxed);
}

void Metrics::request(Route route, int status, int64_t micros) {
    size_t r = static_cast<size_t>(route);
    // The search stops at the last slot even without a match, so that slot collects every status
    // not listed and the index stays in range.
    size_t s = 0;
    while (s + 1 < statuses.size() && statuses[s] != status) ++s;
    requests_[r][s].fetch_add(1, std::memory_order_relaxed);
    latency_[r].add(micros);
}

// The map can hold no more entries than refusalReasons, whatever clients send, because the reason
// is reduced to its label first.
void Metrics::refusal(std::string_view reason) {
    std::string_view label = refusalLabel(reason);
    std::lock_guard lock(refusalsMutex_);
    auto it = refusals_.find(label);
    // The label may point into the caller's text, so the map gets its own string, built only the
    // first time a label appears.
    if (it == refusals_.end()) it = refusals_.try_emplace(std::string(label), 0).first;
    ++it->second;
}

void Metrics::databaseCall(DatabaseCall call, int64_t micros) { database_[static_cast<size_t>(call)].add(micros); }

// The pool and replay queue figures are passed in by the caller; the rest comes from the counters
// here. Families without a skip for zero are printed from the start, so a scraper sees their
// series before the first event.
std::string Metrics::render(const PoolStats& pool, const ReplayQueueStats& replayQueue) const {
    std::string out;
    header(out, "frog_rank_requests_total", "counter", "Requests answered, by route and status.");
    // Combinations never seen are left out, which spares the scrape a line for every route times
    // every status.
    for (size_t r = 0; r < routes; ++r)
        for (size_t s = 0; s < statuses.size(); ++s)
            if (uint64_t n = requests_[r][s].load(std::memory_order_relaxed))
                sample(out, "frog_rank_requests_total",
                       std::string("route=\"") + routeNames[r] + "\",status=\"" +
                           (statuses[s] ? std::to_string(statuses[s]) : "other") + "\"",
                       n);

    header(out, "frog_rank_writes_total", "counter",
           "Score writes and level entries: stored (200), refused (4xx) or failed (5xx).");
    // Derived from the request counters instead of counted separately, so the two families cannot
    // drift apart. The outcome is decided by status alone.
    for (auto [route, kind] : {std::pair{Route::write, "score"}, std::pair{Route::level, "level"}}) {
        uint64_t stored = 0, refused = 0, failed = 0;
        for (size_t s = 0; s < statuses.size(); ++s) {
            // Whatever is neither 200 nor 4xx goes to `failed`, including the slot whose entry is
            // 0 and which is labelled "other" above. A 4xx status therefore has to be listed in
            // `statuses` to count as refused.
            uint64_t n = requests_[static_cast<size_t>(route)][s].load(std::memory_order_relaxed);
            int status = statuses[s];
            (status == 200 ? stored : status >= 400 && status < 500 ? refused : failed) += n;
        }
        std::string labels = std::string("kind=\"") + kind + "\",outcome=";
        sample(out, "frog_rank_writes_total", labels + "\"stored\"", stored);
        sample(out, "frog_rank_writes_total", labels + "\"refused\"", refused);
        sample(out, "frog_rank_writes_total", labels + "\"failed\"", failed);
    }

    header(out, "frog_rank_replays_total", "counter",
           "Uploads' recordings played again: verified, played to another claim, bad recordings, "
           "recordings already used by another entry, turned away while the replay queue was full, and "
           "stored unverified as made by a build whose content the server does not hold; with round tickets on, "
           "refused for their ticket, and stored unverified for want of one.");
    {
        // Matched to replays_ by position, so a new outcome needs its name at the same index; the
        // loop runs to the size of replays_, not of this list.
        const char* names[] = {"verified",      "mismatched",     "bad",      "reused", "busy",
                               "unknown_build", "ticket_refused", "no_ticket"};
        for (size_t k = 0; k < replays_.size(); ++k)
            sample(out, "frog_rank_replays_total", std::string("outcome=\"") + names[k] + "\"",
                   replays_[k].load(std::memory_order_relaxed));
    }

    header(out, "frog_rank_replay_queue", "gauge", "Uploads' recordings waiting for a replay thread, and playing.");
    sample(out, "frog_rank_replay_queue", "state=\"waiting\"", static_cast<uint64_t>(replayQueue.waiting));
    sample(out, "frog_rank_replay_queue", "state=\"playing\"", static_cast<uint64_t>(replayQueue.playing));

    header(out, "frog_rank_refusals_total", "counter",
           "Requests refused with 4xx, and connections refused as busy, by reason.");
    {
        // Held only while the map is walked, so refusals on other threads wait for this family and
        // not for the whole scrape.
        std::lock_guard lock(refusalsMutex_);
        for (const auto& [reason, n] : refusals_)
            sample(out, "frog_rank_refusals_total", "reason=" + quoted(reason), n);
    }

    header(out, "frog_rank_request_duration_seconds", "histogram",
           "From a request read in full to its reply handed to the socket, by route.");
    for (size_t r = 0; r < routes; ++r)
        histogram(out, "frog_rank_request_duration_seconds", std::string("route=\"") + routeNames[r] + "\"",
                  latency_[r]);

    header(out, "frog_rank_database_call_duration_seconds", "histogram",
           "Database calls: storing a score or level entry, the readiness check, a full list rebuild.");
    // Each call has its own histogram, told apart by the `call` label under one metric name, so
    // the header above is written once for them all.
    for (size_t c = 0; c < calls; ++c)
        histogram(out, "frog_rank_database_call_duration_seconds", std::string("call=\"") + callNames[c] + "\"",
                  database_[c]);

    header(out, "frog_rank_pool_connections", "gauge",
           "PostgreSQL pool: connections handed out, and callers waiting for one (0 on SQLite).");
    sample(out, "frog_rank_pool_connections", "state=\"in_use\"", pool.inUse);
    sample(out, "frog_rank_pool_connections", "state=\"waiting\"", pool.waiting);

    header(out, "frog_rank_list_cache_hits_total", "counter", "Score reads answered from the ready list body.");
    sample(out, "frog_rank_list_cache_hits_total", "", listCacheHits_.load(std::memory_order_relaxed));
    header(out, "frog_rank_list_rebuilds_total", "counter",
           "Both lists rebuilt from the database (start, week rollover, operator change, lost notices).");
    sample(out, "frog_rank_list_rebuilds_total", "", listRebuilds_.load(std::memory_order_relaxed));
    header(out, "frog_rank_list_body_updates_total", "counter",
           "List reply bodies rebuilt after a stored entry changed a list.");
    sample(out, "frog_rank_list_body_updates_total", "", listBodyUpdates_.load(std::memory_order_relaxed));

    header(out, "frog_rank_open_connections", "gauge", "Client connections open now.");
    sample(out, "frog_rank_open_connections", "", connections_.load(std::memory_order_relaxed));
    return out;
}

}  // namespace frogrank
