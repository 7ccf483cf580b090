/*
 * Stores each setting as one row: its key, a type name and three value columns, of which the one
 * matching the type is filled. A write replaces the whole row, and a read gives a value back only
 * if the type name and the filled column agree. The constructor opens the file and creates the
 * table; on failure it leaves the handle null, which reads, writes and erases check first. Each of
 * those prepares its own statement and finalizes it on return.
 */
#include "engine/platform/sqlite/sqlite_settings.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {

// These words are stored in the file and rowValue compares against them. A word changed here must
// change there too, and rows already stored under the old one would then read as missing.
const char* typeName(SettingValue::Type t) {
    switch (t) {
        case SettingValue::Type::Int: return "int";
        case SettingValue::Type::Float: return "float";
        case SettingValue::Type::String: return "string";
    }
    return "string";
}

// A row whose type and stored column disagree reads as missing rather than as a wrong value.
std::optional<SettingValue> rowValue(sqlite3_stmt* st, int typeCol) {
    // Expects four columns from typeCol on, in the order type, int, real, text; both SELECTs list
    // them that way.
    const unsigned char* type = sqlite3_column_text(st, typeCol);
    if (!type) return std::nullopt;
    std::string t(reinterpret_cast<const char*>(type));
    SettingValue v;
    if (t == "int") {
        if (sqlite3_column_type(st, typeCol + 1) != SQLITE_INTEGER) return std::nullopt;
        sqlite3_int64 i = sqlite3_column_int64(st, typeCol + 1);
        // SQLite integers have 64 bits: 3000000000 is refused here instead of wrapping to a
        // negative int.
        if (i < INT32_MIN || i > INT32_MAX) return std::nullopt;
        v.type = SettingValue::Type::Int;
        v.i = static_cast<int32_t>(i);
    } else if (t == "float") {
        int ct = sqlite3_column_type(st, typeCol + 2);
        if (ct != SQLITE_FLOAT && ct != SQLITE_INTEGER) return std::nullopt;
        v.type = SettingValue::Type::Float;
        v.f = static_cast<float>(sqlite3_column_double(st, typeCol + 2));
    } else if (t == "string") {
        if (sqlite3_column_type(st, typeCol + 3) != SQLITE_TEXT) return std::nullopt;
        v.type = SettingValue::Type::String;
        const unsigned char* s = sqlite3_column_text(st, typeCol + 3);
        // The byte count is asked for after the text, since fetching the text may convert it. The
        // bytes are copied because the pointer dies with the statement.
        v.s.assign(reinterpret_cast<const char*>(s), static_cast<size_t>(sqlite3_column_bytes(st, typeCol + 3)));
    } else {
        return std::nullopt;
    }
    return v;
}

// Owns one prepared statement for a scope. A failed prepare leaves st null, which the bool test
// shows and sqlite3_finalize accepts.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Statement() { sqlite3_finalize(st); }
    explicit operator bool() const { return st != nullptr; }
};

}  // namespace

std::string SqliteSettings::defaultPath() {
    std::filesystem::path base;
    // An empty or relative XDG_DATA_HOME is ignored. HOME=/home/player then gives
    // /home/player/.local/share/frogpond/settings.db; with neither variable the path is relative
    // to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = ".";
    }
    return (base / "frogpond" / "settings.db").string();
}

SqliteSettings::SqliteSettings(std::string path) : path_(path.empty() ? defaultPath() : std::move(path)) {
    std::error_code ec;
    auto folder = std::filesystem::path(path_).parent_path();
    // The error code keeps this from throwing; if the folder is still missing, the open below
    // fails and reports it.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // Reported before the close, because fail reads the message from the handle. A failed open
        // normally still yields a handle that has to be closed.
        fail("cannot open " + path_);
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Set before the first statement, so the wait of up to 2000 ms for another connection's lock
    // covers the setup too.
    sqlite3_busy_timeout(db_, 2000);
    // WAL with a full sync: a write that returned is on disk, whatever happens to the process next.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, type TEXT, \"int\" INTEGER, "
              "\"real\" REAL, \"text\" TEXT)")) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

SqliteSettings::~SqliteSettings() { sqlite3_close(db_); }

void SqliteSettings::fail(const std::string& what) const {
    // Keeps the latest failure; a later success does not clear it.
    error_ = what + (db_ ? std::string(": ") + sqlite3_errmsg(db_) : std::string());
    std::fprintf(stderr, "settings: %s\n", error_.c_str());
}

bool SqliteSettings::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    fail(sql);
    return false;
}

std::optional<SettingValue> SqliteSettings::read(const std::string& key) const {
    if (!db_) return std::nullopt;
    Statement q(db_, "SELECT type, \"int\", \"real\", \"text\" FROM settings WHERE key = ?");
    if (!q) return std::nullopt;
    sqlite3_bind_text(q.st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // A missing key and a failed step both read as missing, and neither sets error_.
    if (sqlite3_step(q.st) != SQLITE_ROW) return std::nullopt;
    return rowValue(q.st, 0);
}

void SqliteSettings::write(const std::string& key, const SettingValue& value) {
    if (!db_) return;
    // A single statement outside BEGIN is its own transaction, committed (and synced) on return.
    Statement q(db_,
                "INSERT INTO settings (key, type, \"int\", \"real\", \"text\") VALUES (?, ?, ?, ?, ?) "
                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, \"int\" = excluded.\"int\", "
                "\"real\" = excluded.\"real\", \"text\" = excluded.\"text\"");
    if (!q) return fail("cannot prepare write");
    sqlite3_bind_text(q.st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // The type name is a literal, so SQLite may keep the pointer; the key and the text are copied.
    sqlite3_bind_text(q.st, 2, typeName(value.type), -1, SQLITE_STATIC);
    // Only the column of the value's type is set after this, so a key that changes from int 5 to a
    // string loses its 5 in the same update.
    sqlite3_bind_null(q.st, 3);
    sqlite3_bind_null(q.st, 4);
    sqlite3_bind_null(q.st, 5);
    switch (value.type) {
        case SettingValue::Type::Int: sqlite3_bind_int(q.st, 3, value.i); break;
        case SettingValue::Type::Float: sqlite3_bind_double(q.st, 4, value.f); break;
        case SettingValue::Type::String:
            sqlite3_bind_text(q.st, 5, value.s.data(), static_cast<int>(value.s.size()), SQLITE_TRANSIENT);
            break;
    }
    if (sqlite3_step(q.st) != SQLITE_DONE) fail("cannot write " + key);
}

void SqliteSettings::erase(const std::string& key) {
    if (!db_) return;
    Statement q(db_, "DELETE FROM settings WHERE key = ?");
    if (!q) return fail("cannot prepare erase");
    sqlite3_bind_text(q.st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // Deleting a key that has no row also ends in SQLITE_DONE, so it is not an error.
    if (sqlite3_step(q.st) != SQLITE_DONE) fail("cannot erase " + key);
}

std::vector<std::pair<std::string, SettingValue>> SqliteSettings::all() const {
    std::vector<std::pair<std::string, SettingValue>> out;
    if (!db_) return out;
    Statement q(db_, "SELECT key, type, \"int\", \"real\", \"text\" FROM settings ORDER BY key");
    if (!q) return out;
    while (sqlite3_step(q.st) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(q.st, 0);
        if (!k) continue;
        // The key takes column 0, so the type is at 1 here. Rows that rowValue refuses are left
        // out.
        if (auto v = rowValue(q.st, 1)) out.emplace_back(reinterpret_cast<const char*>(k), std::move(*v));
    }
    return out;
}

}  // namespace engine
