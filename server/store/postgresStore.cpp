#include "store/postgresStore.h"

#include "log.h"
#include "store/schema.h"

#include <libpq-fe.h>
#include <sys/select.h>

#include <charconv>
#include <chrono>

namespace frogrank {
namespace {

constexpr const char* channel = "frog_rank";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Runs one parameterised statement; every parameter travels as text.
Result run(pg_conn* conn, const std::string& sql, const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p.c_str());
    return Result(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0),
                  &PQclear);
}

bool succeeded(pg_conn* conn, const Result& r, const char* what) {
    auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
    logEvent("error", "postgres_query", {{"query", what}, {"message", PQerrorMessage(conn)}});
    return false;
}

int64_t integer(const Result& r, int row, int col) {
    const char* text = PQgetvalue(r.get(), row, col);
    int64_t value = 0;
    std::from_chars(text, text + PQgetlength(r.get(), row, col), value);
    return value;
}

std::string text(const Result& r, int row, int col) {
    return std::string(PQgetvalue(r.get(), row, col), PQgetlength(r.get(), row, col));
}

std::vector<Entry> entries(const Result& r) {
    std::vector<Entry> rows;
    rows.reserve(PQntuples(r.get()));
    for (int i = 0; i < PQntuples(r.get()); ++i)
        rows.push_back(Entry{integer(r, i, 0), integer(r, i, 1), static_cast<int32_t>(integer(r, i, 2)),
                             text(r, i, 3), text(r, i, 4)});
    return rows;
}

std::string placeholder(int n) { return "$" + std::to_string(n); }

// Connects with defaults the setting may override: give up connecting after
// five seconds and any statement after ten, instead of hanging a request.
pg_conn* connect(const std::string& conninfo) {
    const char* keys[] = {"connect_timeout", "options", "application_name", "dbname", nullptr};
    const char* values[] = {"5", "-c statement_timeout=10000", "frog-rank", conninfo.c_str(), nullptr};
    return PQconnectdbParams(keys, values, 1);
}

}  // namespace

// Borrows a pooled connection for one call.
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : store_(store), conn_(store.acquire()) {}
    ~Lease() { store_.release(conn_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    pg_conn* get() const { return conn_; }

private:
    PostgresStore& store_;
    pg_conn* conn_;
};

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& conninfo, size_t poolSize, std::string& error) {
    std::unique_ptr<PostgresStore> store(new PostgresStore(conninfo));
    for (size_t i = 0; i < std::max<size_t>(poolSize, 1); ++i) {
        pg_conn* conn = connect(conninfo);
        if (PQstatus(conn) != CONNECTION_OK) {
            error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn);
            PQfinish(conn);
            return nullptr;
        }
        store->all_.push_back(conn);
        store->idle_.push_back(conn);
    }
    return store;
}

PostgresStore::~PostgresStore() {
    stopping_ = true;
    if (listener_.joinable()) listener_.join();
    for (auto* conn : all_) PQfinish(conn);
}

pg_conn* PostgresStore::acquire() {
    std::unique_lock lock(poolMutex_);
    poolFree_.wait(lock, [&] { return !idle_.empty(); });
    pg_conn* conn = idle_.back();
    idle_.pop_back();
    return conn;
}

void PostgresStore::release(pg_conn* conn) {
    // A connection lost with the server is rebuilt before anyone reuses it.
    if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
    std::lock_guard lock(poolMutex_);
    idle_.push_back(conn);
    poolFree_.notify_one();
}

bool PostgresStore::migrate() {
    Lease conn(*this);
    auto step = [&](const std::string& sql, const std::vector<std::string>& params = {}) {
        return succeeded(conn.get(), run(conn.get(), sql, params), "migrate");
    };
    // Instances starting together take turns: the lock lasts until COMMIT.
    if (!step("BEGIN") || !step("SET LOCAL client_min_messages = warning") ||
        !step("SELECT pg_advisory_xact_lock(7270416)"))
        return false;
    bool ok = step("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int64_t version = 0;
    if (ok) {
        auto r = run(conn.get(), "SELECT version FROM schema_version");
        ok = succeeded(conn.get(), r, "schema version");
        if (ok && PQntuples(r.get()) > 0) version = integer(r, 0, 0);
        else if (ok) ok = step("INSERT INTO schema_version VALUES (0)");
    }
    auto steps = schema::migrations("BIGSERIAL PRIMARY KEY");
    for (size_t i = static_cast<size_t>(version); ok && i < steps.size(); ++i) {
        // Several statements in one step go through the simple protocol.
        Result r(PQexec(conn.get(), steps[i].c_str()), &PQclear);
        ok = succeeded(conn.get(), r, "migration step") &&
             step("UPDATE schema_version SET version = $1", {std::to_string(i + 1)});
        if (ok) logEvent("info", "schema_migrated", {{"backend", "postgresql"}, {"version", i + 1}});
    }
    if (!ok) {
        step("ROLLBACK");
        return false;
    }
    return step("COMMIT");
}

std::optional<Entry> PostgresStore::add(const ScoreWrite& w, int64_t at, std::string_view addr) {
    static const std::string insert =
        "INSERT INTO entries (at, week, score, name, jump_text, jumps, addr) "
        "VALUES ($1::bigint, $2::bigint, $3::integer, $4, $5, $6::integer, $7) RETURNING id";
    std::optional<Entry> entry;
    {
        Lease conn(*this);
        auto r = run(conn.get(), insert,
                     {std::to_string(at), std::to_string(weekStart(at)), std::to_string(w.score), w.name, w.jumpText,
                      std::to_string(w.jumps), std::string(addr)});
        if (!succeeded(conn.get(), r, "add entry") || PQntuples(r.get()) != 1) return std::nullopt;
        entry = Entry{integer(r, 0, 0), at, w.score, w.name, w.jumpText};
    }
    announce("a|" + std::to_string(entry->id) + "|" + std::to_string(at) + "|" + std::to_string(w.score) + "|" +
             w.jumpText + "|" + w.name);
    return entry;
}

void PostgresStore::announce(std::string notice) {
    // The notice is not sent inside the insert's transaction: PostgreSQL holds
    // its notify lock through the commit's disk sync, so writes would commit
    // one at a time. Writers that arrive while a notice goes out share the next.
    auto pending = std::make_shared<PendingNotice>(PendingNotice{std::move(notice), false});
    std::unique_lock lock(noticeMutex_);
    notices_.push_back(pending);
    while (!pending->done) {
        if (announcing_) {
            noticeDone_.wait(lock);
            continue;
        }
        announcing_ = true;
        auto batch = std::move(notices_);
        notices_.clear();
        lock.unlock();
        sendNotices(batch);
        lock.lock();
        announcing_ = false;
        for (auto& p : batch) p->done = true;
        noticeDone_.notify_all();
    }
}

void PostgresStore::sendNotices(const std::vector<std::shared_ptr<PendingNotice>>& batch) {
    // Several entries per notice, one per line, under PostgreSQL's 8000-byte payload limit.
    std::vector<std::string> payloads(1);
    for (const auto& p : batch) {
        if (!payloads.back().empty() && payloads.back().size() + p->text.size() + 1 > 7000) payloads.emplace_back();
        if (!payloads.back().empty()) payloads.back() += '\n';
        payloads.back() += p->text;
    }
    Lease conn(*this);
    for (const auto& payload : payloads) {
        // A lost notice only delays the others: their next rebuild takes the entry in.
        succeeded(conn.get(), run(conn.get(), "SELECT pg_notify('frog_rank', $1)", {payload}), "notify entries");
    }
}

bool PostgresStore::addMany(const std::vector<ScoreWrite>& writes, int64_t at) {
    Lease conn(*this);
    auto step = [&](const std::string& sql, const std::vector<std::string>& params = {}) {
        return succeeded(conn.get(), run(conn.get(), sql, params), "import");
    };
    if (!step("BEGIN")) return false;
    bool ok = true;
    // Rows go in chunks of one statement each, so a large import stays quick.
    constexpr size_t chunk = 500;
    for (size_t start = 0; ok && start < writes.size(); start += chunk) {
        std::string sql = "INSERT INTO entries (at, week, score, name, jump_text, jumps, addr) VALUES ";
        std::vector<std::string> params;
        size_t end = std::min(writes.size(), start + chunk);
        for (size_t i = start; i < end; ++i) {
            const auto& w = writes[i];
            int base = static_cast<int>(params.size());
            if (i > start) sql += ",";
            sql += "($" + std::to_string(base + 1) + "::bigint,$" + std::to_string(base + 2) + "::bigint,$" +
                   std::to_string(base + 3) + "::integer,$" + std::to_string(base + 4) + ",$" +
                   std::to_string(base + 5) + ",$" + std::to_string(base + 6) + "::integer,'import')";
            params.insert(params.end(), {std::to_string(at), std::to_string(weekStart(at)), std::to_string(w.score),
                                         w.name, w.jumpText, std::to_string(w.jumps)});
        }
        ok = step(sql, params);
    }
    ok = ok && step("SELECT pg_notify('frog_rank', 'reload')");
    if (!ok) {
        step("ROLLBACK");
        return false;
    }
    return step("COMMIT");
}

std::optional<std::vector<Entry>> PostgresStore::rankedPage(std::optional<int64_t> week, const Entry* after,
                                                            size_t limit) {
    std::string sql = schema::rankedPage(week.has_value(), after != nullptr, placeholder);
    std::vector<std::string> params;
    if (week) params.push_back(std::to_string(*week));
    if (after) params.insert(params.end(), {std::to_string(after->score), std::to_string(after->id)});
    params.push_back(std::to_string(limit));
    Lease conn(*this);
    auto r = run(conn.get(), sql, params);
    if (!succeeded(conn.get(), r, "ranked page")) return std::nullopt;
    return entries(r);
}

std::optional<std::vector<Entry>> PostgresStore::recent(std::optional<std::string_view> name, size_t limit) {
    Lease conn(*this);
    auto r = name ? run(conn.get(),
                        "SELECT id, at, score, name, jump_text FROM entries WHERE name = $2 ORDER BY id DESC "
                        "LIMIT $1::bigint",
                        {std::to_string(limit), std::string(*name)})
                  : run(conn.get(), "SELECT id, at, score, name, jump_text FROM entries ORDER BY id DESC LIMIT $1::bigint",
                        {std::to_string(limit)});
    if (!succeeded(conn.get(), r, "recent entries")) return std::nullopt;
    return entries(r);
}

std::optional<int64_t> PostgresStore::countOf(const char* sql) {
    Lease conn(*this);
    auto r = run(conn.get(), sql);
    if (!succeeded(conn.get(), r, "count") || PQntuples(r.get()) != 1) return std::nullopt;
    return integer(r, 0, 0);
}

std::optional<int64_t> PostgresStore::entryCount() { return countOf("SELECT count(*) FROM entries"); }
std::optional<int64_t> PostgresStore::levelEntryCount() { return countOf("SELECT count(*) FROM level_entries"); }
bool PostgresStore::healthy() { return countOf("SELECT 1").has_value(); }

std::optional<std::vector<std::string>> PostgresStore::bans() {
    Lease conn(*this);
    auto r = run(conn.get(), "SELECT name FROM bans ORDER BY name");
    if (!succeeded(conn.get(), r, "bans")) return std::nullopt;
    std::vector<std::string> names;
    for (int i = 0; i < PQntuples(r.get()); ++i) names.push_back(text(r, i, 0));
    return names;
}

std::optional<int64_t> PostgresStore::remove(int64_t id) {
    Lease conn(*this);
    auto r = run(conn.get(),
                 "WITH d AS (DELETE FROM entries WHERE id = $1::bigint RETURNING id) "
                 "SELECT (SELECT count(*) FROM d), pg_notify('frog_rank', 'reload')",
                 {std::to_string(id)});
    if (!succeeded(conn.get(), r, "remove entry")) return std::nullopt;
    return integer(r, 0, 0);
}

bool PostgresStore::ban(std::string_view name, int64_t at) {
    Lease conn(*this);
    auto r = run(conn.get(),
                 "WITH b AS (INSERT INTO bans (name, at) VALUES ($1, $2::bigint) ON CONFLICT (name) DO NOTHING) "
                 "SELECT pg_notify('frog_rank', 'reload')",
                 {std::string(name), std::to_string(at)});
    return succeeded(conn.get(), r, "ban");
}

std::optional<int64_t> PostgresStore::unban(std::string_view name) {
    Lease conn(*this);
    auto r = run(conn.get(),
                 "WITH d AS (DELETE FROM bans WHERE name = $1 RETURNING name) "
                 "SELECT (SELECT count(*) FROM d), pg_notify('frog_rank', 'reload')",
                 {std::string(name)});
    if (!succeeded(conn.get(), r, "unban")) return std::nullopt;
    return integer(r, 0, 0);
}

bool PostgresStore::addLevelEntry(const LevelEntry& entry, int64_t at, std::string_view addr) {
    Lease conn(*this);
    auto r = run(conn.get(),
                 "INSERT INTO level_entries (at, script, name, time_text, seconds, addr) "
                 "VALUES ($1::bigint, $2, $3, $4, $5::double precision, $6)",
                 {std::to_string(at), entry.script, entry.name, entry.timeText, entry.timeText, std::string(addr)});
    return succeeded(conn.get(), r, "add level entry");
}

std::optional<StoreChange> PostgresStore::parseNotice(std::string_view payload) {
    if (payload == "reload") return StoreChange{StoreChange::Kind::reload, {}};
    // "a|id|at|score|jump|name": the escaped name and jump hold no "|".
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t bar; parts.size() < 5 && (bar = payload.find('|', start)) != std::string_view::npos; start = bar + 1)
        parts.push_back(payload.substr(start, bar - start));
    if (parts.size() != 5 || parts[0] != "a") return std::nullopt;
    Entry e;
    auto num = [](std::string_view s, auto& out) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc{} && end == s.data() + s.size();
    };
    if (!num(parts[1], e.id) || !num(parts[2], e.at) || !num(parts[3], e.score)) return std::nullopt;
    e.jumpText = parts[4];
    e.name = payload.substr(start);
    return StoreChange{StoreChange::Kind::added, std::move(e)};
}

void PostgresStore::watch(std::function<void(const StoreChange&)> onChange) {
    listener_ = std::thread([this, onChange = std::move(onChange)] { listen(onChange); });
}

void PostgresStore::listen(std::function<void(const StoreChange&)> onChange) {
    bool missedSome = false;
    auto nextRebuild = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stopping_) {
        pg_conn* conn = connect(conninfo_);
        bool ok = PQstatus(conn) == CONNECTION_OK &&
                  succeeded(conn, Result(PQexec(conn, (std::string("LISTEN ") + channel).c_str()), &PQclear), "listen");
        if (ok && missedSome) {
            logEvent("info", "postgres_listen_resumed");
            onChange(StoreChange{StoreChange::Kind::reload, {}});
        }
        while (ok && !stopping_) {
            int socket = PQsocket(conn);
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(socket, &readable);
            timeval wait{0, 200'000};
            if (select(socket + 1, &readable, nullptr, nullptr, &wait) < 0 || !PQconsumeInput(conn)) {
                ok = false;
                break;
            }
            while (PGnotify* notice = PQnotifies(conn)) {
                std::string_view payload = notice->extra;
                for (size_t start = 0; start <= payload.size();) {
                    size_t end = std::min(payload.find('\n', start), payload.size());
                    if (auto change = parseNotice(payload.substr(start, end - start))) onChange(*change);
                    start = end + 1;
                }
                PQfreemem(notice);
            }
            // An instance that died between a commit and its notice leaves an
            // entry nobody heard of; a rebuild now and then takes it in.
            if (std::chrono::steady_clock::now() >= nextRebuild) {
                nextRebuild = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                onChange(StoreChange{StoreChange::Kind::reload, {}});
            }
        }
        if (!stopping_) {
            logEvent("warn", "postgres_listen_lost", {{"message", PQerrorMessage(conn)}});
            missedSome = true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        PQfinish(conn);
    }
}

}  // namespace frogrank
