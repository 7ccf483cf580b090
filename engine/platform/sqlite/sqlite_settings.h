#pragma once
// Keeps the player's settings in an SQLite file, one durable transaction per write.
// Does not cache: every read goes to the file, so another process's writes are seen.
#include <string>

#include "engine/core/services/settings_store.h"

struct sqlite3;

namespace engine {

class SqliteSettings : public SettingsStore {
public:
    // path empty: $XDG_DATA_HOME/frogpond/settings.db, else ~/.local/share/frogpond/settings.db.
    explicit SqliteSettings(std::string path = {});
    ~SqliteSettings() override;
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    // False when the file could not be opened; reads are then missing and writes are dropped.
    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    std::optional<SettingValue> read(const std::string& key) const override;
    void write(const std::string& key, const SettingValue& value) override;
    void erase(const std::string& key) override;
    std::vector<std::pair<std::string, SettingValue>> all() const override;

    // The default file for this user, following the XDG rules.
    static std::string defaultPath();

private:
    bool exec(const char* sql);
    void fail(const std::string& what) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    mutable std::string error_;
};

}  // namespace engine
