#pragma once
// Where scores, bans and level entries are kept. Every method is safe to call
// from several threads. Failures are values: nullopt or false, with the cause
// logged once by the store. Does not rank entries; RankList does.

#include "rankList.h"
#include "validate.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frogrank {

// When a call on behalf of a request must give up: the database deadline counts from the request's arrival
// (or its replay's end), so a write that waited for a thread has only what is left of it.
using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline noDeadline = Deadline::max();

// A change to the stored lists made by another process or instance.
struct StoreChange {
    enum class Kind { added, reload };
    Kind kind = Kind::reload;
    Entry entry;  // set for `added`
};

// The two boards operators look after: score entries and level-board names.
enum class Board { scores, levels };

// A stored row as the operator commands show it.
struct StoredRow {
    int64_t id = 0;
    int64_t at = 0;
    std::string name;   // escaped form
    std::string addr;   // the client address as stored, "import" for imported rows
    int32_t score = 0;  // scores: the entry
    int32_t jumps = 0;
    std::string jumpText;
    std::string script;  // levels: the level page and the time as sent
    std::string timeText;
    bool verified = false;   // scores: the server played its recording to this score
    std::string replayNote;  // scores: why the recording that came was not played ("unknown build")
    bool held = false;       // scores: off the boards until approved
    TapTiming taps{};        // scores: from the replay
};

struct Ban {
    enum class Kind { name, addr };
    Kind kind = Kind::name;
    std::string value;  // an escaped name, or an address range in canonical form
    int64_t at = 0;
};

// Who made an operator change, when, and what it was: stored with the change.
struct AuditNote {
    std::string who;
    int64_t at = 0;
    std::string what;
};

// Connections of a pool: handed out now, and callers waiting for one.
struct PoolStats {
    int inUse = 0;
    int waiting = 0;
};

class Store {
public:
    virtual ~Store() = default;

    virtual std::string_view backend() const = 0;

    // Brings the schema up to date; run once at start, safe to run again.
    virtual bool migrate() = 0;

    // Stores an entry; when it returns, the entry survives a crash. Gives up by `by` where the store can
    // (PostgreSQL; a local SQLite file is not waited on).
    virtual std::optional<Entry> add(const ScoreWrite& write, int64_t at, std::string_view addr,
                                     Deadline by = noDeadline) = 0;

    // Stores many entries at once (operator import), with its audit note if given.
    virtual bool addMany(const std::vector<ScoreWrite>& writes, int64_t at, const AuditNote* note = nullptr) = 0;

    // Entries in rank order after `after` (nullptr: from the top), banned names
    // left out. With a week start only that week's entries.
    virtual std::optional<std::vector<Entry>> rankedPage(std::optional<int64_t> week, const Entry* after, size_t limit,
                                                         bool verifiedOnly) = 0;

    // Whether an entry already holds this recording seed.
    virtual std::optional<bool> seedUsed(std::string_view seed, Deadline by = noDeadline) = 0;
    // Whether an entry already holds this round ticket.
    virtual std::optional<bool> ticketUsed(std::string_view ticket, Deadline by = noDeadline) = 0;
    // The recording kept with an entry (the upload's field), empty when none is; nothing when the store failed.
    virtual std::optional<std::string> recording(int64_t id, Deadline by = noDeadline) = 0;

    // Stored entries, newest first, optionally of one name.
    virtual std::optional<std::vector<Entry>> recent(std::optional<std::string_view> name, size_t limit) = 0;

    // Rows of a board newest first, with IDs below `before`, optionally of one name.
    virtual std::optional<std::vector<StoredRow>> rows(Board board, std::optional<std::string_view> name,
                                                       int64_t before, size_t limit) = 0;

    virtual std::optional<int64_t> entryCount() = 0;
    virtual std::optional<std::vector<Ban>> bans() = 0;

    // Operator changes, each in one transaction with its audit note. Removing
    // an unknown ID is not an error: it counts 0 rows. Banning twice keeps the first.
    virtual std::optional<int64_t> remove(Board board, const std::vector<int64_t>& ids, const AuditNote& note) = 0;
    virtual bool ban(const Ban& ban, const AuditNote& note) = 0;
    virtual std::optional<int64_t> unban(const Ban& ban, const AuditNote& note) = 0;
    // Lets held entries onto the boards; counts those that were held.
    virtual std::optional<int64_t> approve(const std::vector<int64_t>& ids, const AuditNote& note) = 0;

    // The audit notes, newest first.
    virtual std::optional<std::vector<AuditNote>> audit(size_t limit) = 0;

    virtual bool addLevelEntry(const LevelEntry& entry, int64_t at, std::string_view addr,
                               Deadline by = noDeadline) = 0;
    virtual std::optional<int64_t> levelEntryCount() = 0;

    // The database answers.
    virtual bool healthy() = 0;

    virtual PoolStats poolStats() const { return {}; }

    // Calls `onChange` (from a store thread) when another process changes the
    // lists, until unwatch() or the store is destroyed.
    virtual void watch(std::function<void(const StoreChange&)> onChange) = 0;
    // Returns once `onChange` is no longer called; safe to call twice.
    virtual void unwatch() = 0;
};

struct StoreOptions {
    size_t pgPool = 8;  // PostgreSQL connections
    // The longest one PostgreSQL call may take, the wait for a pooled
    // connection included; 0 for no limit (operator commands, migrations).
    std::chrono::milliseconds callTimeout{2000};
    // SQLite: hold the file for this process alone, refusing a second server.
    bool exclusive = false;
};

// Opens the store named by a connection setting: "postgresql://..." or
// "postgres://..." (or any libpq "key=value" string starting "host=" or
// "dbname="), otherwise a SQLite file path, optionally prefixed "sqlite:".
// ":memory:" gives an in-memory SQLite store.
std::unique_ptr<Store> openStore(const std::string& setting, const StoreOptions& options, std::string& error);

}  // namespace frogrank
