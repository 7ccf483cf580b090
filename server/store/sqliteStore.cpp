/*
 * Keeps score entries, level entries, bans, recordings and audit notes in SQLite, reached through
 * a single connection. open() makes the connection, and migrate() must run before the queries
 * because it brings the schema up. Score writes pass from add() through the writes_ queue to
 * commitBatch(). Operator changes run as a callback inside changeWithNote(), so a change and its
 * audit note commit or roll back together. dbMutex_ guards the connection, and helpers such as
 * exec() and writeNote() leave the locking to their caller. A watcher thread polls for commits
 * made through other connections.
 */
#include "store/sqliteStore.h"

#include "log.h"
#include "store/schema.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace frogrank {
namespace {

// A prepared statement that finalizes itself.
class Statement {
public:
    // A failed prepare is logged and leaves stmt_ null. Binds then do nothing and step() returns
    // SQLITE_ERROR, so callers can chain bind and step and test just the final result.
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            logEvent("error", "sqlite_prepare", {{"message", sqlite3_errmsg(db)}});
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // Parameters count from 1, while the column getters below count from 0. An int32_t or size_t
    // would match this overload and the double one equally well and fail to compile, hence the
    // int64_t{...} and casts at the call sites.
    Statement& bind(int i, int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, double v) {
        if (stmt_) sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, std::string_view v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the bind, so the view need not
        // outlive this call.
        if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code (logged).
    int step() {
        if (!stmt_) return SQLITE_ERROR;
        int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) logEvent("error", "sqlite_step", {{"message", sqlite3_errmsg(db_)}});
        return rc;
    }
    // Needed before a statement is bound and run again: SQLite refuses new bindings on a statement
    // that has been stepped and not reset.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    // NULL reads back as an empty string. The length comes from SQLite, not from a terminator, so
    // embedded zero bytes survive.
    std::string text(int col) const {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, sqlite3_column_bytes(stmt_, col)) : std::string();
    }
    int32_t int32(int col) const { return static_cast<int32_t>(integer(col)); }
    TapTiming taps(int col) const { return TapTiming{int32(col), int32(col + 1), int32(col + 2), int32(col + 3)}; }
    // Relies on the column order of schema::entryColumns: id, at, score, name, jump text,
    // verified, held, then four tap columns at 7 to 10. A change to that list has to be matched
    // here.
    Entry entry() const {
        return Entry{integer(0), integer(1), int32(2), text(3), text(4), integer(5) != 0, integer(6) != 0, taps(7)};
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::string placeholder(int n) { return "?" + std::to_string(n); }

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error, bool exclusive) {
    bool memory = path == ":memory:";
    int lockFd = -1;
    if (exclusive && !memory) {
        // flock, not SQLite's own fcntl locks: those would also keep out the
        // operator commands, which must run beside the server. The descriptor
        // stays open until after SQLite closes the file.
        lockFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
        if (lockFd < 0) {
            error = "cannot open SQLite database " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        // LOCK_NB makes a second exclusive opener fail at once instead of waiting for the first
        // one to exit.
        if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            error = "another frog-rank server is using " + path +
                    " (one server per SQLite file; use PostgreSQL for several)";
            ::close(lockFd);
            return nullptr;
        }
    }
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own serialising of the connection, so threads sharing db_ depend
    // on dbMutex_.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open SQLite database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite can hand back a handle even when opening fails, so it is closed here, after its
        // message has been copied into error. Closing a null handle does nothing.
        sqlite3_close(db);
        if (lockFd >= 0) ::close(lockFd);
        return nullptr;
    }
    // From here the store owns the connection, and with the next line the lock descriptor too, so
    // the failure return below needs no cleanup of its own.
    std::unique_ptr<SqliteStore> store(new SqliteStore(db));
    store->lockFd_ = lockFd;
    // Waits up to five seconds for a lock held by another connection, such as an operator command
    // that is writing, before giving up with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    // WAL lets operator commands read while the server writes; FULL syncs the
    // log on every commit, so "good" means the entry is on disk.
    if ((!memory && !store->exec("PRAGMA journal_mode=WAL")) || !store->exec("PRAGMA synchronous=FULL")) {
        error = "cannot set up SQLite database " + path + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    return store;
}

SqliteStore::~SqliteStore() {
    // The order matters: the watcher thread queries db_, so it is joined before the close, and the
    // file claim is dropped last, so another exclusive server cannot start while this one is still
    // closing.
    unwatch();
    sqlite3_close(db_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool SqliteStore::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        logEvent("error", "sqlite_exec", {{"message", message ? message : "unknown"}});
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteStore::migrate() {
    std::lock_guard lock(dbMutex_);
    // IMMEDIATE takes the write lock up front, so two processes migrating the same file run one
    // after the other, and the second reads the version the first one left.
    if (!exec("BEGIN IMMEDIATE")) return false;
    bool ok = exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int64_t version = 0;
    {
        // The inner block finalizes this SELECT before the migrations run, since a read still open
        // can make a schema change fail as locked. A new file has no row yet, so one with version
        // 0 is inserted and version stays 0.
        Statement q(db_, "SELECT version FROM schema_version");
        if (ok && q.step() == SQLITE_ROW) version = q.integer(0);
        else if (ok) ok = exec("INSERT INTO schema_version VALUES (0)");
    }
    ok = ok && schema::applyMigrations("sqlite", "INTEGER PRIMARY KEY AUTOINCREMENT", version,
                                       [&](const std::string& sql, int64_t next) {
                                           // Runs one migration step and records its number in the
                                           // same transaction. If a later step fails, the ROLLBACK
                                           // undoes the earlier steps and their version updates
                                           // together.
                                           if (!exec(sql.c_str())) return false;
                                           Statement set(db_, "UPDATE schema_version SET version = ?1");
                                           return set.bind(1, next).step() == SQLITE_DONE;
                                       });
    if (!ok) {
        exec("ROLLBACK");
        return false;
    }
    return exec("COMMIT");
}

// Writes the batch and the optional note in one transaction and reports through each row's stored
// field: set for the whole batch after a commit, empty for the whole batch otherwise. Takes
// dbMutex_ itself, so the caller must not hold it.
void SqliteStore::commitBatch(const std::vector<PendingWrite*>& batch, const AuditNote* note) {
    std::lock_guard lock(dbMutex_);
    if (!exec("BEGIN IMMEDIATE")) return;
    // NULLIF stores a missing seed, replay note or ticket as NULL. An equality test never matches
    // NULL, so seedUsed() and ticketUsed() do not count rows that have none.
    Statement insert(db_,
                     "INSERT INTO entries (at, week, score, name, jump_text, jumps, addr, verified, seed, replay_note, "
                     "ticket, held, tap_jumps, tap_median, tap_spread, tap_fast_run) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULLIF(?9, ''), NULLIF(?10, ''), NULLIF(?11, ''), ?12, "
                     "?13, ?14, ?15, ?16)");
    Statement keep(db_, "INSERT INTO recordings (entry_id, field) VALUES (?1, ?2)");
    // Checked before the loop because a failed prepare of keep would otherwise show only when a
    // row carries a recording.
    bool ok = insert.ok() && keep.ok();
    for (auto* pending : batch) {
        if (!ok) break;
        const auto& w = pending->write;
        insert.bind(1, pending->at).bind(2, weekStart(pending->at)).bind(3, int64_t{w.score}).bind(4, w.name);
        insert.bind(5, w.jumpText).bind(6, int64_t{w.jumps}).bind(7, pending->addr);
        insert.bind(8, int64_t{w.verified ? 1 : 0}).bind(9, w.seed).bind(10, w.replayNote).bind(11, w.ticket);
        insert.bind(12, int64_t{w.held ? 1 : 0}).bind(13, int64_t{w.taps.jumps}).bind(14, int64_t{w.taps.medianMs});
        insert.bind(15, int64_t{w.taps.spreadMs}).bind(16, int64_t{w.taps.fastRun});
        ok = insert.step() == SQLITE_DONE;
        // Read before the recording is inserted, because that insert can change the connection's
        // last row ID.
        int64_t id = sqlite3_last_insert_rowid(db_);
        if (ok && !w.recording.empty()) {
            ok = keep.bind(1, id).bind(2, w.recording).step() == SQLITE_DONE;
            keep.reset();
        }
        // Provisional until COMMIT succeeds; the failure path below clears it again.
        if (ok) pending->stored = Entry{id, pending->at, w.score, w.name, w.jumpText, w.verified, w.held, w.taps};
        insert.reset();
    }
    if (ok && (!note || writeNote(*note)) && exec("COMMIT")) return;
    exec("ROLLBACK");
    // One bad row fails its whole batch: if the third of five inserts fails, the first two are
    // rolled back and must not look stored to their callers.
    for (auto* pending : batch) pending->stored.reset();
}

// The deadline is ignored here, so the caller waits for its batch however long that takes. The row
// holds its own copy of the address. A failed submit and a rolled back batch both come out as
// nullopt.
std::optional<Entry> SqliteStore::add(const ScoreWrite& write, int64_t at, std::string_view addr, Deadline) {
    // Everything queued while the last commit ran goes in one synced transaction.
    auto done = writes_.submit(PendingWrite{write, at, std::string(addr), {}},
                               [&](const std::vector<PendingWrite*>& batch) { commitBatch(batch); });
    return done ? done->stored : std::nullopt;
}

bool SqliteStore::addMany(const std::vector<ScoreWrite>& writes, int64_t at, const AuditNote* note) {
    std::vector<PendingWrite> rows;
    rows.reserve(writes.size() + 1);
    for (const auto& w : writes) rows.push_back(PendingWrite{w, at, "import", {}});
    // Pointers are taken only once rows is complete, since growing the vector could move its
    // elements and leave them dangling.
    std::vector<PendingWrite*> batch;
    for (auto& row : rows) batch.push_back(&row);
    if (batch.empty()) {
        // Nothing to insert, but the note still goes in.
        if (!note) return true;
        // No explicit transaction is needed: a single INSERT outside one commits by itself.
        std::lock_guard lock(dbMutex_);
        return writeNote(*note);
    }
    commitBatch(batch, note);
    // commitBatch() sets stored on the whole batch or on none of it, so the last row answers for
    // the import.
    return rows.back().stored.has_value();
}

std::optional<std::vector<Entry>> SqliteStore::rankedPage(std::optional<int64_t> week, const Entry* after, size_t limit,
                                                          bool verifiedOnly) {
    std::lock_guard lock(dbMutex_);
    Statement q(db_, schema::rankedPage(week.has_value(), after != nullptr, placeholder, verifiedOnly));
    // Bindings are numbered as they are used and must follow the order in which schema::rankedPage
    // emits its placeholders. With a week and a cursor they are ?1 week, ?2 score, ?3 ID, ?4
    // limit; with neither, the limit is ?1.
    int n = 0;
    if (week) q.bind(++n, *week);
    if (after) {
        q.bind(++n, int64_t{after->score});
        q.bind(++n, after->id);
    }
    q.bind(++n, static_cast<int64_t>(limit));
    std::vector<Entry> page;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) page.push_back(q.entry());
    // An error partway through drops the rows read so far, so a short page is not mistaken for the
    // end of the list.
    if (rc != SQLITE_DONE) return std::nullopt;
    return page;
}

std::optional<std::vector<Entry>> SqliteStore::recent(std::optional<std::string_view> name, size_t limit) {
    std::lock_guard lock(dbMutex_);
    const std::string columns = schema::entryColumns;
    // The limit is ?1 in both forms, so its bind is shared and the name takes ?2 only when there
    // is one.
    Statement q(db_, name ? "SELECT " + columns + " FROM entries WHERE name = ?2 ORDER BY id DESC LIMIT ?1"
                          : "SELECT " + columns + " FROM entries ORDER BY id DESC LIMIT ?1");
    q.bind(1, static_cast<int64_t>(limit));
    if (name) q.bind(2, *name);
    std::vector<Entry> rows;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) rows.push_back(q.entry());
    if (rc != SQLITE_DONE) return std::nullopt;
    return rows;
}

std::optional<bool> SqliteStore::seedUsed(std::string_view seed, Deadline) {
    std::lock_guard lock(dbMutex_);
    Statement q(db_, "SELECT count(*) FROM entries WHERE seed = ?1");
    q.bind(1, seed);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    return q.integer(0) > 0;
}

std::optional<bool> SqliteStore::ticketUsed(std::string_view ticket, Deadline) {
    std::lock_guard lock(dbMutex_);
    Statement q(db_, "SELECT count(*) FROM entries WHERE ticket = ?1");
    q.bind(1, ticket);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    return q.integer(0) > 0;
}

std::optional<std::string> SqliteStore::recording(int64_t id, Deadline) {
    std::lock_guard lock(dbMutex_);
    Statement q(db_, "SELECT field FROM recordings WHERE entry_id = ?1");
    q.bind(1, id);
    int rc = q.step();
    // Three outcomes are kept apart: no row gives an empty string, a row gives its field, and a
    // failed query gives nullopt.
    if (rc == SQLITE_DONE) return std::string();
    if (rc != SQLITE_ROW) return std::nullopt;
    return q.text(0);
}

std::optional<int64_t> SqliteStore::countOf(const char* sql) {
    std::lock_guard lock(dbMutex_);
    Statement q(db_, sql);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    return q.integer(0);
}

std::optional<int64_t> SqliteStore::entryCount() { return countOf("SELECT count(*) FROM entries"); }
std::optional<int64_t> SqliteStore::levelEntryCount() { return countOf("SELECT count(*) FROM level_entries"); }
bool SqliteStore::healthy() { return countOf("SELECT 1").has_value(); }

std::optional<std::vector<StoredRow>> SqliteStore::rows(Board board, std::optional<std::string_view> name,
                                                        int64_t before, size_t limit) {
    std::lock_guard lock(dbMutex_);
    Statement q(db_, schema::boardRows(board == Board::levels, name.has_value(), placeholder));
    // Here before, limit and name are always ?1, ?2 and ?3, whichever board is read; the columns
    // must come in the order StoredRow is filled below.
    q.bind(1, before).bind(2, static_cast<int64_t>(limit));
    if (name) q.bind(3, *name);
    std::vector<StoredRow> out;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW)
        out.push_back(StoredRow{q.integer(0), q.integer(1), q.text(2), q.text(3), q.int32(4), q.int32(5), q.text(6),
                                q.text(7), q.text(8), q.integer(9) != 0, q.text(10), q.integer(11) != 0, q.taps(12)});
    if (rc != SQLITE_DONE) return std::nullopt;
    return out;
}

std::optional<std::vector<Ban>> SqliteStore::bans() {
    std::lock_guard lock(dbMutex_);
    // The leading 0 or 1 tells the two tables apart after the UNION and sorts name bans ahead of
    // address ranges, each group ordered by value.
    Statement q(db_, "SELECT 0, name, at FROM bans UNION ALL SELECT 1, prefix, at FROM addr_bans ORDER BY 1, 2");
    std::vector<Ban> out;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW)
        out.push_back(Ban{q.integer(0) ? Ban::Kind::addr : Ban::Kind::name, q.text(1), q.integer(2)});
    if (rc != SQLITE_DONE) return std::nullopt;
    return out;
}

bool SqliteStore::writeNote(const AuditNote& note) {
    Statement q(db_, "INSERT INTO audit (at, who, what) VALUES (?1, ?2, ?3)");
    return q.bind(1, note.at).bind(2, note.who).bind(3, note.what).step() == SQLITE_DONE;
}

// The callback runs with dbMutex_ held and a transaction open, so it must use db_ directly and not
// call methods that lock. nullopt from it rolls everything back, whereas 0 counts as success: the
// note is still committed for a change that touched no rows.
template <class Change>
std::optional<int64_t> SqliteStore::changeWithNote(Change&& change, const AuditNote& note) {
    std::lock_guard lock(dbMutex_);
    if (!exec("BEGIN IMMEDIATE")) return std::nullopt;
    std::optional<int64_t> changed = change();
    if (changed && writeNote(note) && exec("COMMIT")) return changed;
    exec("ROLLBACK");
    return std::nullopt;
}

std::optional<int64_t> SqliteStore::remove(Board board, const std::vector<int64_t>& ids, const AuditNote& note) {
    return changeWithNote(
        [&]() -> std::optional<int64_t> {
            Statement q(db_,
                        std::string("DELETE FROM ") + schema::boardTable(board == Board::levels) + " WHERE id = ?1");
            Statement kept(db_, "DELETE FROM recordings WHERE entry_id = ?1");
            int64_t removed = 0;
            for (int64_t id : ids) {
                if (q.bind(1, id).step() != SQLITE_DONE) return std::nullopt;
                // Counted before the recordings DELETE runs, since that would replace the value
                // sqlite3_changes() reports.
                removed += sqlite3_changes(db_);
                q.reset();
                // Recordings belong to score entries. Level entries number their IDs separately,
                // so removing level row 7 must leave the recording of score entry 7 alone.
                if (board == Board::scores && kept.bind(1, id).step() != SQLITE_DONE) return std::nullopt;
                kept.reset();
            }
            return removed;
        },
        note);
}

bool SqliteStore::ban(const Ban& ban, const AuditNote& note) {
    return changeWithNote(
               [&]() -> std::optional<int64_t> {
                   Statement q(db_, ban.kind == Ban::Kind::addr
                                        ? "INSERT INTO addr_bans (prefix, at) VALUES (?1, ?2) ON CONFLICT DO NOTHING"
                                        : "INSERT INTO bans (name, at) VALUES (?1, ?2) ON CONFLICT DO NOTHING");
                   // A ban that conflicts with a stored one changes 0 rows and keeps the first
                   // date. The method still returns true, as it asks only whether the transaction
                   // committed.
                   if (q.bind(1, ban.value).bind(2, ban.at).step() != SQLITE_DONE) return std::nullopt;
                   return sqlite3_changes(db_);
               },
               note)
        .has_value();
}

std::optional<int64_t> SqliteStore::unban(const Ban& ban, const AuditNote& note) {
    return changeWithNote(
        [&]() -> std::optional<int64_t> {
            Statement q(db_, ban.kind == Ban::Kind::addr ? "DELETE FROM addr_bans WHERE prefix = ?1"
                                                         : "DELETE FROM bans WHERE name = ?1");
            if (q.bind(1, ban.value).step() != SQLITE_DONE) return std::nullopt;
            return sqlite3_changes(db_);
        },
        note);
}

std::optional<int64_t> SqliteStore::approve(const std::vector<int64_t>& ids, const AuditNote& note) {
    return changeWithNote(
        [&]() -> std::optional<int64_t> {
            // The held = 1 test keeps already approved entries out of the count: IDs 4, 4 with
            // entry 4 held give 1, not 2.
            Statement q(db_, "UPDATE entries SET held = 0 WHERE id = ?1 AND held = 1");
            int64_t approved = 0;
            for (int64_t id : ids) {
                if (q.bind(1, id).step() != SQLITE_DONE) return std::nullopt;
                approved += sqlite3_changes(db_);
                q.reset();
            }
            return approved;
        },
        note);
}

std::optional<std::vector<AuditNote>> SqliteStore::audit(size_t limit) {
    std::lock_guard lock(dbMutex_);
    Statement q(db_, "SELECT at, who, what FROM audit ORDER BY id DESC LIMIT ?1");
    q.bind(1, static_cast<int64_t>(limit));
    std::vector<AuditNote> out;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) out.push_back(AuditNote{q.text(1), q.integer(0), q.text(2)});
    if (rc != SQLITE_DONE) return std::nullopt;
    return out;
}

// Does not go through the writes_ queue: each call is a single INSERT with its own commit.
bool SqliteStore::addLevelEntry(const LevelEntry& entry, int64_t at, std::string_view addr, Deadline) {
    std::lock_guard lock(dbMutex_);
    Statement q(db_,
                "INSERT INTO level_entries (at, script, name, time_text, seconds, addr) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    q.bind(1, at).bind(2, entry.script).bind(3, entry.name).bind(4, entry.timeText).bind(5, entry.seconds);
    return q.bind(6, addr).step() == SQLITE_DONE;
}

// SQLite's data_version values can be compared only when read on the same connection, which holds
// here because countOf() uses db_.
std::optional<int64_t> SqliteStore::dataVersion() { return countOf("PRAGMA data_version"); }

// May block for the rest of a 250 ms sleep plus a running onChange. It must not be called from
// onChange, as the watcher thread cannot join itself.
void SqliteStore::unwatch() {
    stopping_ = true;
    if (watcher_.joinable()) watcher_.join();
}

void SqliteStore::watch(std::function<void(const StoreChange&)> onChange) {
    // data_version moves only when another connection (an operator command)
    // commits, never for this store's own writes.
    watcher_ = std::thread([this, onChange = std::move(onChange)] {
        auto last = dataVersion();
        while (!stopping_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            auto now = dataVersion();
            // dbMutex_ is free again by now, so onChange may query the store. Several commits
            // within one pause give a single reload.
            if (now && last && *now != *last) onChange(StoreChange{StoreChange::Kind::reload, {}});
            // A failed read keeps the old value, so the change is not lost: 5, a failure, then 7
            // still reports a reload on the third read.
            if (now) last = now;
        }
    });
}

}  // namespace frogrank
