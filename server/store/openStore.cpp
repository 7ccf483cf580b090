/*
 * Picks the backend from how the setting begins: a PostgreSQL URI, "host=" or "dbname=" goes to
 * PostgresStore, everything else is taken as an SQLite path.
 */
#include "store/postgresStore.h"
#include "store/sqliteStore.h"

namespace frogrank {

std::unique_ptr<Store> openStore(const std::string& setting, const StoreOptions& options, std::string& error) {
    auto startsWith = [&](std::string_view prefix) { return setting.rfind(prefix, 0) == 0; };
    if (startsWith("postgresql://") || startsWith("postgres://") || startsWith("host=") || startsWith("dbname="))
        return PostgresStore::open(setting, options, error);
    // Seven is the length of the prefix: "sqlite:a.db" and plain "a.db" both open a.db.
    std::string path = startsWith("sqlite:") ? setting.substr(7) : setting;
    if (path.empty()) {
        error = "empty database path";
        return nullptr;
    }
    return SqliteStore::open(path, error, options.exclusive);
}

}  // namespace frogrank
