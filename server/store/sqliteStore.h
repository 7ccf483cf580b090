/*
 * Declares the SQLite implementation of Store. Public calls from different threads share one
 * connection and take turns on dbMutex_, while score inserts are first gathered in writes_ so that
 * several callers can share one synced commit. Instances come from open(), since the constructor
 * is private and takes a connection that is already open. migrate() follows before other use, and
 * watch() starts the one background thread, which unwatch() or the destructor ends.
 */
#pragma once
// The default store: one SQLite file in WAL mode, synced on every commit.

#include "store/groupCommit.h"
#include "store/store.h"

#include <atomic>
#include <mutex>
#include <thread>

// Declared here so that users of this header do not need sqlite3.h.
struct sqlite3;

namespace frogrank {

class SqliteStore final : public Store {
public:
    // `path` ":memory:" keeps everything in memory (tests). `exclusive` holds
    // the file for this process: a second one asking the same is refused.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error, bool exclusive = false);
    ~SqliteStore() override;

    std::string_view backend() const override { return "sqlite"; }
    bool migrate() override;
    std::optional<Entry> add(const ScoreWrite& write, int64_t at, std::string_view addr,
                             Deadline by = noDeadline) override;
    bool addMany(const std::vector<ScoreWrite>& writes, int64_t at, const AuditNote* note = nullptr) override;
    std::optional<std::vector<Entry>> rankedPage(std::optional<int64_t> week, const Entry* after, size_t limit,
                                                 bool verifiedOnly) override;
    std::optional<bool> seedUsed(std::string_view seed, Deadline by = noDeadline) override;
    std::optional<bool> ticketUsed(std::string_view ticket, Deadline by = noDeadline) override;
    std::optional<std::string> recording(int64_t id, Deadline by = noDeadline) override;
    std::optional<std::vector<Entry>> recent(std::optional<std::string_view> name, size_t limit) override;
    std::optional<std::vector<StoredRow>> rows(Board board, std::optional<std::string_view> name, int64_t before,
                                               size_t limit) override;
    std::optional<int64_t> entryCount() override;
    std::optional<std::vector<Ban>> bans() override;
    std::optional<int64_t> remove(Board board, const std::vector<int64_t>& ids, const AuditNote& note) override;
    bool ban(const Ban& ban, const AuditNote& note) override;
    std::optional<int64_t> unban(const Ban& ban, const AuditNote& note) override;
    std::optional<int64_t> approve(const std::vector<int64_t>& ids, const AuditNote& note) override;
    std::optional<std::vector<AuditNote>> audit(size_t limit) override;
    bool addLevelEntry(const LevelEntry& entry, int64_t at, std::string_view addr, Deadline by = noDeadline) override;
    std::optional<int64_t> levelEntryCount() override;
    bool healthy() override;
    void watch(std::function<void(const StoreChange&)> onChange) override;
    void unwatch() override;

private:
    // One queued insert and the slot for its result. commitBatch() fills stored, which stays empty
    // if the transaction did not commit.
    struct PendingWrite {
        ScoreWrite write;
        int64_t at = 0;
        std::string addr;
        std::optional<Entry> stored;
    };

    explicit SqliteStore(sqlite3* db) : db_(db) {}
    bool exec(const char* sql);
    void commitBatch(const std::vector<PendingWrite*>& batch, const AuditNote* note = nullptr);
    // Runs `change` (rows changed, or nullopt) in one transaction with `note`.
    template <class Change>
    std::optional<int64_t> changeWithNote(Change&& change, const AuditNote& note);
    // Takes no lock and opens no transaction: the caller holds dbMutex_ and decides what the note
    // commits with.
    bool writeNote(const AuditNote& note);
    std::optional<int64_t> countOf(const char* sql);
    std::optional<int64_t> dataVersion();

    sqlite3* db_;
    // Held for a whole transaction, not just one statement, so that another thread's statements
    // cannot slip into it. It is not recursive.
    std::mutex dbMutex_;
    int lockFd_ = -1;  // held open while the store runs: the exclusive claim on the file
    GroupCommit<PendingWrite> writes_;

    // Atomic because unwatch() sets it on the caller's thread while the watcher reads it between
    // polls.
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

}  // namespace frogrank
