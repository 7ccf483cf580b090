#pragma once
// Settings in the browser's localStorage, one key each, written at once. Does not share keys across sites.
#include <string>

#include "engine/core/services/settings_store.h"

namespace engine {

class LocalStorageSettings : public SettingsStore {
public:
    // Every key is stored as prefix + key, so other pages of the same site keep their own.
    explicit LocalStorageSettings(std::string prefix = "frogpond:") : prefix_(std::move(prefix)) {}
    std::optional<SettingValue> read(const std::string& key) const override;
    void write(const std::string& key, const SettingValue& value) override;
    void erase(const std::string& key) override;
    std::vector<std::pair<std::string, SettingValue>> all() const override;

private:
    std::string prefix_;
};

}  // namespace engine
