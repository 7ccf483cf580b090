/*
 * Keeps the game's entries, recordings, bans and audit notes in PostgreSQL and tells every
 * listening instance when they change. Each call leases a pooled connection under one deadline and
 * reports failure as an empty optional, false or null, so an empty result and a failed one stay
 * apart. A single entry is stored first and announced as a line of text, while bulk and operator
 * changes send "reload" inside their transaction. A separate thread with its own connection turns
 * those notices back into changes for the callback given to watch(). Open the store, then migrate
 * it, before anything else queries the tables.
 */
#include "store/postgresStore.h"

#include "log.h"
#include "store/schema.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>

#include <charconv>
#include <chrono>

namespace frogrank {
namespace {

// Only LISTEN uses this constant. The pg_notify statements below spell the name out as a literal,
// so a new name has to go into all of them too.
constexpr const char* channel = "frog_rank";

using pg::Result;

// A NULL column has length 0, so nothing is parsed and the result stays 0; text that is no number
// or does not fit in 64 bits gives 0 as well.
int64_t integer(const Result& r, int row, int col) {
    const char* text = PQgetvalue(r.get(), row, col);
    int64_t value = 0;
    std::from_chars(text, text + PQgetlength(r.get(), row, col), value);
    return value;
}

// A NULL column comes back as an empty string, since libpq reports it with length 0.
std::string text(const Result& r, int row, int col) {
    return std::string(PQgetvalue(r.get(), row, col), PQgetlength(r.get(), row, col));
}

// The cast drops the upper 32 bits, so this is for INTEGER columns and small literals, not for ids
// or times.
int32_t int32(const Result& r, int row, int col) { return static_cast<int32_t>(integer(r, row, col)); }

// Reads four adjacent columns starting at `col`, in the order jumps, median, spread, fast run: 7
// to 10 in an entry, 12 to 15 in a board row.
TapTiming taps(const Result& r, int row, int col) {
    return TapTiming{int32(r, row, col), int32(r, row, col + 1), int32(r, row, col + 2), int32(r, row, col + 3)};
}

// Columns are read by position and must follow schema::entryColumns: id is 0, score 2, verified 5,
// held 6 and the tap numbers start at 7. A change to that list has to be made here too. No rows
// give an empty vector.
std::vector<Entry> entries(const Result& r) {
    std::vector<Entry> rows;
    rows.reserve(PQntuples(r.get()));
    for (int i = 0; i < PQntuples(r.get()); ++i)
        rows.push_back(Entry{integer(r, i, 0), integer(r, i, 1), int32(r, i, 2), text(r, i, 3), text(r, i, 4),
                             integer(r, i, 5) != 0, integer(r, i, 6) != 0, taps(r, i, 7)});
    return rows;
}

// PostgreSQL lets one number appear several times in a statement, so the cursor's score is used
// twice in the ranked page but passed once.
std::string placeholder(int n) { return "$" + std::to_string(n); }

// IDs as one array parameter: "{1,2,3}".
std::string idArray(const std::vector<int64_t>& ids) {
    // No ids give "{}", a valid array that matches no row. The statement text stays the same
    // however many ids there are.
    std::string array = "{";
    for (size_t i = 0; i < ids.size(); ++i) array += (i ? "," : "") + std::to_string(ids[i]);
    return array + "}";
}

}  // namespace

// conninfo_ is declared before pool_ and so is set first; the pool must be built from the member,
// because the parameter has been moved from by then. The member stays in use afterwards: listen()
// opens its own connection with it.
PostgresStore::PostgresStore(std::string conninfo, const StoreOptions& options)
    : conninfo_(std::move(conninfo)), callTimeout_(options.callTimeout),
      pool_(std::make_unique<pg::Pool>(conninfo_, options.pgPool)) {}

// The constructor is private, so a store is obtained only with its pool filled. On failure the
// half-built store is destroyed and `error` says why.
std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& conninfo, const StoreOptions& options,
                                                   std::string& error) {
    std::unique_ptr<PostgresStore> store(new PostgresStore(conninfo, options));
    // The deadline is a point in time, so the ten seconds cover all the connections together, not
    // each one.
    if (!store->pool_->fill(pg::Clock::now() + std::chrono::seconds(10), error)) {
        error = "cannot connect to PostgreSQL: " + error;
        return nullptr;
    }
    return store;
}

// The listener thread uses this object's pool and callback, so it has to end before the members
// go. Destroying a std::thread that is still joinable would also terminate the program.
PostgresStore::~PostgresStore() { unwatch(); }

// The listener looks at stopping_ between waits, so the join may take as long as its current step:
// 200 ms while polling, a second while pausing, longer during a connect. A second call finds
// nothing to join. The flag is never cleared, so a store is not watched again afterwards.
void PostgresStore::unwatch() {
    stopping_ = true;
    if (listener_.joinable()) listener_.join();
}

// With a timeout of 2 s and `by` 500 ms away, the result is 500 ms from now. A timeout of zero or
// less sets no limit of its own and leaves `by` to decide.
pg::Deadline PostgresStore::deadline(Deadline by) const {
    return std::min(callTimeout_.count() > 0 ? pg::Clock::now() + callTimeout_ : pg::noDeadline, by);
}

// Runs all missing schema steps and the version update in one transaction. PostgreSQL can roll
// back table changes, so a failing step leaves the schema and its recorded version as they were.
bool PostgresStore::migrate() {
    // Steps on a large table may take long: no deadline, no statement timeout.
    pg::Pool::Lease conn(*pool_, pg::noDeadline);
    if (!conn) return false;
    auto step = [&](const std::string& sql, const std::vector<std::string>& params = {}) {
        return conn->run(sql, params, pg::noDeadline, "migrate") != nullptr;
    };
    // Instances starting together take turns: the lock lasts until COMMIT.
    if (!step("BEGIN") || !step("SET LOCAL client_min_messages = warning") ||
        !step("SET LOCAL statement_timeout = 0") || !step("SELECT pg_advisory_xact_lock(7270416)"))
        return false;
    // This and the version are read only after the lock is held, so an instance that had to wait
    // sees what the one before it committed and does not repeat its steps.
    bool ok = step("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int64_t version = 0;
    if (ok) {
        auto r = conn->run("SELECT version FROM schema_version", {}, pg::noDeadline, "schema version");
        ok = r != nullptr;
        // A new database gets its version row here. The later UPDATE has no WHERE and would
        // succeed without changing anything if the row were absent, and the next start would run
        // the steps again on existing tables.
        if (ok && PQntuples(r.get()) > 0) version = integer(r, 0, 0);
        else if (ok) ok = step("INSERT INTO schema_version VALUES (0)");
    }
    // The version is also the index of the next step: at version 3 of 5, steps[3] and steps[4] run
    // and record 4 and 5. At version 5 nothing runs; a higher version is refused and gives false.
    ok = ok && schema::applyMigrations("postgresql", "BIGSERIAL PRIMARY KEY", version,
                                       [&](const std::string& sql, int64_t next) {
                                           // Several statements in one step go through the simple protocol.
                                           return step(sql) && step("UPDATE schema_version SET version = $1",
                                                                    {std::to_string(next)});
                                       });
    // The rollback also releases the advisory lock, so a waiting instance can go on.
    if (!ok) {
        step("ROLLBACK");
        return false;
    }
    return step("COMMIT");
}

// Returns the stored entry with its new id, or nullopt when no row came back. Blank seeds and
// tickets become NULL, which the partial unique indexes leave out; a seed or ticket that is
// already stored makes the insert fail, so each ranks once even when two uploads arrive together.
std::optional<Entry> PostgresStore::add(const ScoreWrite& w, int64_t at, std::string_view addr, Deadline by) {
    // The recording of a played round goes in with its entry, in the same statement.
    static const std::string insert =
        "WITH e AS (INSERT INTO entries (at, week, score, name, jump_text, jumps, addr, verified, seed, replay_note, "
        "ticket, held, tap_jumps, tap_median, tap_spread, tap_fast_run) "
        "VALUES ($1::bigint, $2::bigint, $3::integer, $4, $5, $6::integer, $7, $8::integer, NULLIF($9, ''), "
        "NULLIF($10, ''), NULLIF($11, ''), $12::integer, $13::integer, $14::integer, $15::integer, $16::integer) "
        "RETURNING id), k AS (INSERT INTO recordings (entry_id, field) SELECT id, $17 FROM e WHERE $17 <> '') "
        "SELECT id FROM e";
    // The insert and its notice share one deadline: the reply comes in time.
    auto until = deadline(by);
    // Declared outside the block so that the lease ends before announce(). Sending the notice
    // takes a lease of its own, and with a pool of one connection it would otherwise wait for the
    // one held here until the deadline.
    std::optional<Entry> entry;
    {
        pg::Pool::Lease conn(*pool_, until);
        if (!conn) return std::nullopt;
        auto r = conn->run(insert,
                           {std::to_string(at), std::to_string(weekStart(at)), std::to_string(w.score), w.name,
                            w.jumpText, std::to_string(w.jumps), std::string(addr), w.verified ? "1" : "0", w.seed,
                            w.replayNote, w.ticket, w.held ? "1" : "0", std::to_string(w.taps.jumps),
                            std::to_string(w.taps.medianMs), std::to_string(w.taps.spreadMs),
                            std::to_string(w.taps.fastRun), w.recording},
                           until, "add entry");
        if (!r || PQntuples(r.get()) != 1) return std::nullopt;
        // Only the id comes from the database; the rest is what was just written, which saves
        // reading the row back.
        entry = Entry{integer(r, 0, 0), at, w.score, w.name, w.jumpText, w.verified, w.held, w.taps};
    }
    // A held entry goes on the boards when it is approved, which every instance hears as a reload.
    if (w.held) return entry;
    // "v" marks a replayed entry; instances that only know "a" take it in at their next rebuild.
    announce(std::string(w.verified ? "v|" : "a|") + std::to_string(entry->id) + "|" + std::to_string(at) + "|" +
                 std::to_string(w.score) + "|" + w.jumpText + "|" + w.name,
             until);
    return entry;
}

// A notice must hold no newline: sendNotices() joins several with one and listen() splits them
// there.
void PostgresStore::announce(std::string notice, pg::Deadline until) {
    // The notice is not sent inside the insert's transaction: PostgreSQL holds
    // its notify lock through the commit's disk sync, so writes would commit
    // one at a time. The entry is stored either way: a notice that misses the
    // deadline goes out later, or the others' next rebuild takes the entry in.
    notices_.submit(
        std::move(notice), [&](const std::vector<std::string*>& batch) { sendNotices(batch, until); }, until);
}

void PostgresStore::sendNotices(const std::vector<std::string*>& batch, pg::Deadline until) {
    // Several entries per notice, one per line, under PostgreSQL's 8000-byte payload limit.
    std::vector<std::string> payloads(1);
    // Fills payloads in order. With 6950 bytes gathered, a 60-byte notice would make 7011 with its
    // newline, so it starts a new payload. An empty payload takes its first notice whatever the
    // length, so no empty payload is left behind before it.
    for (const auto* text : batch) {
        if (!payloads.back().empty() && payloads.back().size() + text->size() + 1 > 7000) payloads.emplace_back();
        if (!payloads.back().empty()) payloads.back() += '\n';
        payloads.back() += *text;
    }
    pg::Pool::Lease conn(*pool_, until);
    if (!conn) return;
    // Each payload is its own transaction and goes out at once. A failure drops the rest, which
    // the periodic rebuild in listen() makes up for.
    for (const auto& payload : payloads)
        if (!conn->run("SELECT pg_notify('frog_rank', $1)", {payload}, until, "notify entries")) return;
}

// Stores all rows, the note and the reload notice, or none of them. The whole import shares one
// call deadline, however many chunks it needs.
bool PostgresStore::addMany(const std::vector<ScoreWrite>& writes, int64_t at, const AuditNote* note) {
    auto until = deadline();
    pg::Pool::Lease conn(*pool_, until);
    if (!conn) return false;
    auto step = [&](const std::string& sql, const std::vector<std::string>& params = {}) {
        return conn->run(sql, params, until, "import") != nullptr;
    };
    if (!step("BEGIN")) return false;
    bool ok = true;
    // Rows go in chunks of one statement each, so a large import stays quick.
    constexpr size_t chunk = 500;
    // 1200 writes make three statements of 500, 500 and 200 rows. With no writes the loop is
    // skipped, and the note and the reload still go through.
    for (size_t start = 0; ok && start < writes.size(); start += chunk) {
        std::string sql = "INSERT INTO entries (at, week, score, name, jump_text, jumps, addr) VALUES ";
        std::vector<std::string> params;
        size_t end = std::min(writes.size(), start + chunk);
        for (size_t i = start; i < end; ++i) {
            const auto& w = writes[i];
            // Placeholders continue from the parameters already gathered: the second row of a
            // chunk has base 6 and uses $7 to $12. A full chunk passes 3000 parameters; PostgreSQL
            // takes at most 65535 per statement, which limits rows times columns here.
            int base = static_cast<int>(params.size());
            if (i > start) sql += ",";
            sql += "($" + std::to_string(base + 1) + "::bigint,$" + std::to_string(base + 2) + "::bigint,$" +
                   std::to_string(base + 3) + "::integer,$" + std::to_string(base + 4) + ",$" +
                   std::to_string(base + 5) + ",$" + std::to_string(base + 6) + "::integer,'import')";
            // The order must match the column list above, as the placeholders are numbered by
            // position.
            params.insert(params.end(), {std::to_string(at), std::to_string(weekStart(at)), std::to_string(w.score),
                                         w.name, w.jumpText, std::to_string(w.jumps)});
        }
        ok = step(sql, params);
    }
    if (ok && note)
        ok = step("INSERT INTO audit (at, who, what) VALUES ($1::bigint, $2, $3)",
                  {std::to_string(note->at), note->who, note->what});
    // PostgreSQL delivers a notice at commit and drops it on rollback, so the others reload only
    // once the rows can be seen. One reload stands for the whole import.
    ok = ok && step("SELECT pg_notify('frog_rank', 'reload')");
    if (!ok) {
        // The connection goes back to the pool after this, so the transaction must not stay open
        // on it.
        step("ROLLBACK");
        return false;
    }
    return step("COMMIT");
}

// Pages by position in the ranking instead of by offset: after an entry with score 50 and id 7
// come the rows with score 50 and a higher id, then the lower scores. Only the score and id of
// `after` are used.
std::optional<std::vector<Entry>> PostgresStore::rankedPage(std::optional<int64_t> week, const Entry* after,
                                                            size_t limit, bool verifiedOnly) {
    std::string sql = schema::rankedPage(week.has_value(), after != nullptr, placeholder, verifiedOnly);
    // Must be filled in the order the query numbers its placeholders. Week and cursor together
    // give $1 week, $2 score, $3 id and $4 limit; with neither, the limit is $1.
    std::vector<std::string> params;
    if (week) params.push_back(std::to_string(*week));
    if (after) params.insert(params.end(), {std::to_string(after->score), std::to_string(after->id)});
    params.push_back(std::to_string(limit));
    auto r = query(sql, params, "ranked page");
    if (!r) return std::nullopt;
    return entries(r);
}

// Newest first by id. Unlike the ranked page, this includes held entries and those of banned
// names. The limit is $1 in both forms, so only the name comes and goes.
std::optional<std::vector<Entry>> PostgresStore::recent(std::optional<std::string_view> name, size_t limit) {
    const std::string columns = schema::entryColumns;
    auto r = name ? query("SELECT " + columns + " FROM entries WHERE name = $2 ORDER BY id DESC LIMIT $1::bigint",
                          {std::to_string(limit), std::string(*name)}, "recent entries")
                  : query("SELECT " + columns + " FROM entries ORDER BY id DESC LIMIT $1::bigint",
                          {std::to_string(limit)}, "recent entries");
    if (!r) return std::nullopt;
    return entries(r);
}

// The deadline covers both the wait for a connection and the statement. Null means either failed.
// The result stays valid after the lease ends, because libpq keeps a result apart from its
// connection.
pg::Result PostgresStore::query(const std::string& sql, const std::vector<std::string>& params, const char* what,
                                Deadline by) {
    auto until = deadline(by);
    pg::Pool::Lease conn(*pool_, until);
    if (!conn) return nullptr;
    return conn->run(sql, params, until, what);
}

// nullopt means the answer is unknown, not that the seed is free. The lookup reserves nothing: two
// uploads may both see false, and the unique index then decides in add().
std::optional<bool> PostgresStore::seedUsed(std::string_view seed, Deadline by) {
    auto r = query("SELECT count(*) FROM entries WHERE seed = $1", {std::string(seed)}, "seed lookup", by);
    if (!r || PQntuples(r.get()) != 1) return std::nullopt;
    return integer(r, 0, 0) > 0;
}

// Works like seedUsed(): an early answer, with the unique index on tickets as the final word.
std::optional<bool> PostgresStore::ticketUsed(std::string_view ticket, Deadline by) {
    auto r = query("SELECT count(*) FROM entries WHERE ticket = $1", {std::string(ticket)}, "ticket lookup", by);
    if (!r || PQntuples(r.get()) != 1) return std::nullopt;
    return integer(r, 0, 0) > 0;
}

// An entry without a recording gives an empty string, a failed query nullopt. entry_id is the
// primary key, so there is at most one row.
std::optional<std::string> PostgresStore::recording(int64_t id, Deadline by) {
    auto r = query("SELECT field FROM recordings WHERE entry_id = $1::bigint", {std::to_string(id)}, "recording", by);
    if (!r) return std::nullopt;
    return PQntuples(r.get()) == 1 ? text(r, 0, 0) : std::string();
}

// For statements that return exactly one row with a number first; anything else counts as a
// failure.
std::optional<int64_t> PostgresStore::countOf(const char* sql) {
    auto r = query(sql, {}, "count");
    if (!r || PQntuples(r.get()) != 1) return std::nullopt;
    return integer(r, 0, 0);
}

std::optional<int64_t> PostgresStore::entryCount() { return countOf("SELECT count(*) FROM entries"); }
std::optional<int64_t> PostgresStore::levelEntryCount() { return countOf("SELECT count(*) FROM level_entries"); }
// Goes through the pool like any other call, so it is also false when no connection came free by
// the deadline.
bool PostgresStore::healthy() { return countOf("SELECT 1").has_value(); }

// Pages backwards by id: `before` is exclusive, so the last id of one page is passed to get the
// next, and the first page needs a value above every id.
std::optional<std::vector<StoredRow>> PostgresStore::rows(Board board, std::optional<std::string_view> name,
                                                          int64_t before, size_t limit) {
    // The query fixes these numbers: $1 is `before`, $2 the limit, $3 the name. The first two are
    // cast to bigint, the name stays text.
    std::vector<std::string> params{std::to_string(before), std::to_string(limit)};
    if (name) params.emplace_back(*name);
    auto r = query(schema::boardRows(board == Board::levels, name.has_value(),
                                     [](int n) { return "$" + std::to_string(n) + (n < 3 ? "::bigint" : ""); }),
                   params, "board rows");
    if (!r) return std::nullopt;
    // Both boards select the same 16 columns, with zeros or blanks where a board lacks one, so a
    // single loop reads either. A new column has to go into both SELECTs and shift the positions
    // here.
    std::vector<StoredRow> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back(StoredRow{integer(r, i, 0), integer(r, i, 1), text(r, i, 2), text(r, i, 3), int32(r, i, 4),
                                int32(r, i, 5), text(r, i, 6), text(r, i, 7), text(r, i, 8), integer(r, i, 9) != 0,
                                text(r, i, 10), integer(r, i, 11) != 0, taps(r, i, 12)});
    return out;
}

// The literal first column tells the two tables apart, 0 for names and 1 for address prefixes. It
// also sorts names first, each group in order of its value.
std::optional<std::vector<Ban>> PostgresStore::bans() {
    auto r = query("SELECT 0, name, at FROM bans UNION ALL SELECT 1, prefix, at FROM addr_bans ORDER BY 1, 2", {},
                   "bans");
    if (!r) return std::nullopt;
    std::vector<Ban> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back(Ban{integer(r, i, 0) ? Ban::Kind::addr : Ban::Kind::name, text(r, i, 1), integer(r, i, 2)});
    return out;
}

// `sql` must return exactly one row, which is why the callers wrap their change in a WITH and
// select a count. A change that touches no row still succeeds: it returns 0, and the note and the
// reload are committed with it.
std::optional<int64_t> PostgresStore::changeWithNote(const std::string& sql, const std::vector<std::string>& params,
                                                     const AuditNote& note) {
    auto until = deadline();
    pg::Pool::Lease conn(*pool_, until);
    if (!conn || !conn->run("BEGIN", {}, until, "operator change")) return std::nullopt;
    auto r = conn->run(sql, params, until, "operator change");
    // The chain stops at the first failure, so COMMIT is sent only when the change, the note and
    // the notice all went through.
    bool ok = r && PQntuples(r.get()) == 1 &&
              conn->run("INSERT INTO audit (at, who, what) VALUES ($1::bigint, $2, $3)",
                        {std::to_string(note.at), note.who, note.what}, until, "audit") &&
              conn->run("SELECT pg_notify('frog_rank', 'reload')", {}, until, "notify reload") &&
              conn->run("COMMIT", {}, until, "operator change");
    if (!ok) {
        if (conn->usable()) conn->run("ROLLBACK", {}, until, "operator change");
        return std::nullopt;
    }
    return integer(r, 0, 0);
}

// The recordings table has no foreign key, so the recordings are deleted in the same statement,
// using the ids that were really removed. The count is of deleted rows: ids 5, 5 and 99 with only
// 5 present give 1.
std::optional<int64_t> PostgresStore::remove(Board board, const std::vector<int64_t>& ids, const AuditNote& note) {
    std::string kept = board == Board::scores ? ", k AS (DELETE FROM recordings WHERE entry_id IN (SELECT id FROM d))"
                                              : "";
    return changeWithNote(std::string("WITH d AS (DELETE FROM ") + schema::boardTable(board == Board::levels) +
                              " WHERE id = ANY($1::bigint[]) RETURNING id)" + kept + " SELECT count(*) FROM d",
                          {idArray(ids)}, note);
}

// Only entries still held are changed and counted: of ids 3 and 4 with 4 already approved, the
// result is 1. The reload sent with the change is what puts them on the boards, since add() did
// not announce them.
std::optional<int64_t> PostgresStore::approve(const std::vector<int64_t>& ids, const AuditNote& note) {
    return changeWithNote(
        "WITH a AS (UPDATE entries SET held = 0 WHERE id = ANY($1::bigint[]) AND held = 1 RETURNING id) "
        "SELECT count(*) FROM a",
        {idArray(ids)}, note);
}

// Banning something already banned keeps the first ban and its time and still returns true,
// because a count of 0 is a value. False means the transaction failed.
bool PostgresStore::ban(const Ban& ban, const AuditNote& note) {
    return changeWithNote(ban.kind == Ban::Kind::addr
                              ? "WITH b AS (INSERT INTO addr_bans (prefix, at) VALUES ($1, $2::bigint) "
                                "ON CONFLICT DO NOTHING RETURNING prefix) SELECT count(*) FROM b"
                              : "WITH b AS (INSERT INTO bans (name, at) VALUES ($1, $2::bigint) "
                                "ON CONFLICT DO NOTHING RETURNING name) SELECT count(*) FROM b",
                          {ban.value, std::to_string(ban.at)}, note)
        .has_value();
}

// Returns 0 when there was no such ban, nullopt on failure.
std::optional<int64_t> PostgresStore::unban(const Ban& ban, const AuditNote& note) {
    return changeWithNote(ban.kind == Ban::Kind::addr
                              ? "WITH d AS (DELETE FROM addr_bans WHERE prefix = $1 RETURNING prefix) "
                                "SELECT count(*) FROM d"
                              : "WITH d AS (DELETE FROM bans WHERE name = $1 RETURNING name) SELECT count(*) FROM d",
                          {ban.value}, note);
}

// Ordered by id, so notes with the same time still come newest first.
std::optional<std::vector<AuditNote>> PostgresStore::audit(size_t limit) {
    auto r = query("SELECT at, who, what FROM audit ORDER BY id DESC LIMIT $1::bigint", {std::to_string(limit)},
                   "audit");
    if (!r) return std::nullopt;
    std::vector<AuditNote> out;
    // The query yields at, who, what, while AuditNote takes who first, so columns 1 and 0 are
    // swapped here.
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back(AuditNote{text(r, i, 1), integer(r, i, 0), text(r, i, 2)});
    return out;
}

// The time goes in twice, as the text to show and as a number PostgreSQL converts from it: "12.34"
// is stored as that text and as 12.34. Text it cannot read as a number fails the insert and gives
// false.
bool PostgresStore::addLevelEntry(const LevelEntry& entry, int64_t at, std::string_view addr, Deadline by) {
    return query(
               "INSERT INTO level_entries (at, script, name, time_text, seconds, addr) "
               "VALUES ($1::bigint, $2, $3, $4, $5::double precision, $6)",
               {std::to_string(at), entry.script, entry.name, entry.timeText, entry.timeText, std::string(addr)},
               "add level entry", by) != nullptr;
}

// Handles one line of a payload. The tap numbers are not carried in a notice, so they keep their
// defaults in the returned entry.
std::optional<StoreChange> PostgresStore::parseNotice(std::string_view payload) {
    if (payload == "reload") return StoreChange{StoreChange::Kind::reload, {}};
    // "a|id|at|score|jump|name": the escaped name and jump hold no "|".
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Splits at the first five bars only. "a|12|1000|50|7|bob" gives the parts a, 12, 1000, 50 and
    // 7 and leaves `start` at "bob"; the rest of the line is the name.
    for (size_t bar; parts.size() < 5 && (bar = payload.find('|', start)) != std::string_view::npos; start = bar + 1)
        parts.push_back(payload.substr(start, bar - start));
    if (parts.size() != 5 || (parts[0] != "a" && parts[0] != "v")) return std::nullopt;
    Entry e;
    e.verified = parts[0] == "v";
    // The whole field must be a number that fits its target: an empty field, "12x" or an overflow
    // rejects the notice.
    auto num = [](std::string_view s, auto& out) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc{} && end == s.data() + s.size();
    };
    if (!num(parts[1], e.id) || !num(parts[2], e.at) || !num(parts[3], e.score)) return std::nullopt;
    e.jumpText = parts[4];
    e.name = payload.substr(start);
    return StoreChange{StoreChange::Kind::added, std::move(e)};
}

// Call it once at most: assigning over a running std::thread terminates the program. The callback
// runs on the listener's thread, so whatever it touches must be guarded against the request
// threads.
void PostgresStore::watch(std::function<void(const StoreChange&)> onChange) {
    listener_ = std::thread([this, onChange = std::move(onChange)] { listen(onChange); });
}

// Connects, listens and passes on changes until stopping_ is set, starting again after each loss.
// LISTEN belongs to one session, so this connection is kept for itself and not leased from the
// pool.
void PostgresStore::listen(std::function<void(const StoreChange&)> onChange) {
    bool missedSome = false;
    auto nextRebuild = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stopping_) {
        std::string error;
        auto conn = pg::Connection::open(conninfo_, pg::Clock::now() + std::chrono::seconds(5), error);
        bool ok = conn &&
                  conn->run(std::string("LISTEN ") + channel, {}, pg::Clock::now() + std::chrono::seconds(5), "listen");
        // PostgreSQL does not keep notices for a session that was away, so a reload fills the gap.
        // It comes after LISTEN: an entry committed meanwhile is then either in the reload or
        // announced.
        if (ok && missedSome) {
            logEvent("info", "postgres_listen_resumed");
            // The database came back: pooled connections from before may be dead.
            pool_->suspectIdle();
            onChange(StoreChange{StoreChange::Kind::reload, {}});
        }
        while (ok && !stopping_) {
            pollfd readable{conn->socket(), POLLIN, 0};
            // The 200 ms limit lets the loop notice stopping_ and the rebuild time on a quiet
            // channel. An interrupted poll is no loss of connection and just goes on.
            if (poll(&readable, 1, 200) < 0 && errno != EINTR) break;
            if (!PQconsumeInput(conn->raw())) break;
            while (PGnotify* notice = PQnotifies(conn->raw())) {
                std::string_view payload = notice->extra;
                // Takes the payload line by line; without a further newline the line ends at the
                // payload's end. For "x\ny" the ranges are 0 to 1 and 2 to 3, then start is 4 and
                // the loop ends. Lines that do not parse are skipped. The sending instance hears
                // its own entries too, so the callback has to cope with one it already has.
                for (size_t start = 0; start <= payload.size();) {
                    size_t end = std::min(payload.find('\n', start), payload.size());
                    if (auto change = parseNotice(payload.substr(start, end - start))) onChange(*change);
                    start = end + 1;
                }
                // The payload view points into the notice, so it is freed only after its last line
                // is handled.
                PQfreemem(notice);
            }
            // An instance that died between a commit and its notice leaves an
            // entry nobody heard of; a rebuild now and then takes it in.
            if (std::chrono::steady_clock::now() >= nextRebuild) {
                // Counted from now, so a long outage leads to one rebuild and not to a series of
                // overdue ones.
                nextRebuild = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                onChange(StoreChange{StoreChange::Kind::reload, {}});
            }
        }
        // Reached when connecting, LISTEN or reading failed, or on shutdown, which is not logged
        // as a loss. The pause keeps a database that is down from being tried without a break.
        if (!stopping_) {
            logEvent("warn", "postgres_listen_lost", {{"message", conn ? PQerrorMessage(conn->raw()) : error}});
            missedSome = true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
}

}  // namespace frogrank
