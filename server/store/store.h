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

// A change to the stored lists made by another process or instance.
struct StoreChange {
    enum class Kind { added, reload };
    Kind kind = Kind::reload;
    Entry entry;   // set for `added`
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

    // Stores an entry; when it returns, the entry survives a crash.
    virtual std::optional<Entry> add(const ScoreWrite& write, int64_t at, std::string_view addr) = 0;

    // Stores many entries at once (operator import).
    virtual bool addMany(const std::vector<ScoreWrite>& writes, int64_t at) = 0;

    // Entries in rank order after `after` (nullptr: from the top), banned names
    // left out. With a week start only that week's entries.
    virtual std::optional<std::vector<Entry>> rankedPage(std::optional<int64_t> week, const Entry* after,
                                                         size_t limit) = 0;

    // Stored entries, newest first, optionally of one name.
    virtual std::optional<std::vector<Entry>> recent(std::optional<std::string_view> name, size_t limit) = 0;

    virtual std::optional<int64_t> entryCount() = 0;
    virtual std::optional<std::vector<std::string>> bans() = 0;

    // Removing an unknown id is not an error: it returns 0 rows.
    virtual std::optional<int64_t> remove(int64_t id) = 0;
    virtual bool ban(std::string_view name, int64_t at) = 0;
    virtual std::optional<int64_t> unban(std::string_view name) = 0;

    virtual bool addLevelEntry(const LevelEntry& entry, int64_t at, std::string_view addr) = 0;
    virtual std::optional<int64_t> levelEntryCount() = 0;

    // The database answers.
    virtual bool healthy() = 0;

    virtual PoolStats poolStats() const { return {}; }

    // Calls `onChange` (from a store thread) when another process changes the
    // lists. Stops when the store is destroyed.
    virtual void watch(std::function<void(const StoreChange&)> onChange) = 0;
};

struct StoreOptions {
    size_t pgPool = 8;   // PostgreSQL connections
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
