/*
 * Values live in a sorted map and are handed out as copies, so changing a result leaves the store
 * as it was.
 */
#pragma once
// Settings kept in memory: tests and the headless runner.
#include <map>

#include "engine/core/services/settings_store.h"

namespace engine {

class MemorySettings : public SettingsStore {
public:
    std::optional<SettingValue> read(const std::string& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    // Replaces type and value together: a string written over an int reads back as a string.
    void write(const std::string& key, const SettingValue& value) override { values_[key] = value; }
    void erase(const std::string& key) override { values_.erase(key); }
    std::vector<std::pair<std::string, SettingValue>> all() const override { return {values_.begin(), values_.end()}; }

private:
    std::map<std::string, SettingValue> values_;
};

}  // namespace engine
