#pragma once
// The shared store for several server instances: one PostgreSQL database.
// Every write announces itself on the channel "frog_rank" once committed, so
// each instance updates its lists as soon as another one stores an entry.

#include "store/groupCommit.h"
#include "store/pgPool.h"
#include "store/store.h"

#include <atomic>
#include <thread>

namespace frogrank {

class PostgresStore final : public Store {
public:
    static std::unique_ptr<PostgresStore> open(const std::string& conninfo, const StoreOptions& options,
                                               std::string& error);
    ~PostgresStore() override;

    std::string_view backend() const override { return "postgresql"; }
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
    PoolStats poolStats() const override { return pool_->stats(); }
    void watch(std::function<void(const StoreChange&)> onChange) override;
    void unwatch() override;

    // Parses a notification payload; nullopt for one this store did not send.
    static std::optional<StoreChange> parseNotice(std::string_view payload);

private:
    PostgresStore(std::string conninfo, const StoreOptions& options);
    // The call deadline from now, or `by` when that comes first.
    pg::Deadline deadline(Deadline by = noDeadline) const;
    // One statement on a pooled connection within the call deadline.
    pg::Result query(const std::string& sql, const std::vector<std::string>& params, const char* what,
                     Deadline by = noDeadline);
    std::optional<int64_t> countOf(const char* sql);
    // Runs `sql` (its first column of its first row: rows changed) in one
    // transaction with `note`, and tells the other instances to reload.
    std::optional<int64_t> changeWithNote(const std::string& sql, const std::vector<std::string>& params,
                                          const AuditNote& note);
    void listen(std::function<void(const StoreChange&)> onChange);
    void announce(std::string notice, pg::Deadline until);
    void sendNotices(const std::vector<std::string*>& batch, pg::Deadline until);

    std::string conninfo_;
    std::chrono::milliseconds callTimeout_;
    std::unique_ptr<pg::Pool> pool_;
    GroupCommit<std::string> notices_;

    std::atomic<bool> stopping_{false};
    std::thread listener_;
};

}  // namespace frogrank
