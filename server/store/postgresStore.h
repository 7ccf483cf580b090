#pragma once
// The shared store for several server instances: one PostgreSQL database.
// Every write announces itself on the channel "frog_rank" once committed, so
// each instance updates its lists as soon as another one stores an entry.

#include "store/store.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct pg_conn;

namespace frogrank {

class PostgresStore final : public Store {
public:
    static std::unique_ptr<PostgresStore> open(const std::string& conninfo, size_t poolSize, std::string& error);
    ~PostgresStore() override;

    std::string_view backend() const override { return "postgresql"; }
    bool migrate() override;
    std::optional<Entry> add(const ScoreWrite& write, int64_t at, std::string_view addr) override;
    bool addMany(const std::vector<ScoreWrite>& writes, int64_t at) override;
    std::optional<std::vector<Entry>> rankedPage(std::optional<int64_t> week, const Entry* after,
                                                 size_t limit) override;
    std::optional<std::vector<Entry>> recent(std::optional<std::string_view> name, size_t limit) override;
    std::optional<int64_t> entryCount() override;
    std::optional<std::vector<std::string>> bans() override;
    std::optional<int64_t> remove(int64_t id) override;
    bool ban(std::string_view name, int64_t at) override;
    std::optional<int64_t> unban(std::string_view name) override;
    bool addLevelEntry(const LevelEntry& entry, int64_t at, std::string_view addr) override;
    std::optional<int64_t> levelEntryCount() override;
    bool healthy() override;
    void watch(std::function<void(const StoreChange&)> onChange) override;

    // Parses a notification payload; nullopt for one this store did not send.
    static std::optional<StoreChange> parseNotice(std::string_view payload);

private:
    class Lease;
    explicit PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo)) {}
    pg_conn* acquire();
    void release(pg_conn* conn);
    std::optional<int64_t> countOf(const char* sql);
    void listen(std::function<void(const StoreChange&)> onChange);

    struct PendingNotice {
        std::string text;
        bool done = false;
    };
    void announce(std::string notice);
    void sendNotices(const std::vector<std::shared_ptr<PendingNotice>>& batch);

    std::string conninfo_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<pg_conn*> idle_;
    std::vector<pg_conn*> all_;

    std::mutex noticeMutex_;
    std::condition_variable noticeDone_;
    std::vector<std::shared_ptr<PendingNotice>> notices_;
    bool announcing_ = false;

    std::atomic<bool> stopping_{false};
    std::thread listener_;
};

}  // namespace frogrank
