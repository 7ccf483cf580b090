#pragma once
// The player's stored settings with a few values set for this run only (from the command line).
// Does not store the run's values.
#include <map>
#include <string>

#include "engine/core/services/settings_store.h"

namespace app {

class SessionSettings : public engine::SettingsStore {
public:
    explicit SessionSettings(engine::SettingsStore& stored) : stored_(stored) {}
    void setForRun(const std::string& key, engine::SettingValue v) { run_[key] = std::move(v); }

    std::optional<engine::SettingValue> read(const std::string& key) const override {
        if (auto it = run_.find(key); it != run_.end()) return it->second;
        return stored_.read(key);
    }
    // A write by the game wins over the run's value from then on.
    void write(const std::string& key, const engine::SettingValue& v) override {
        run_.erase(key);
        stored_.write(key, v);
    }
    void erase(const std::string& key) override {
        run_.erase(key);
        stored_.erase(key);
    }
    std::vector<std::pair<std::string, engine::SettingValue>> all() const override {
        auto out = stored_.all();
        for (const auto& [k, v] : run_) {
            bool replaced = false;
            for (auto& e : out)
                if (e.first == k) e.second = v, replaced = true;
            if (!replaced) out.emplace_back(k, v);
        }
        return out;
    }

private:
    engine::SettingsStore& stored_;
    std::map<std::string, engine::SettingValue> run_;
};

}  // namespace app
