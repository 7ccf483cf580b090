#pragma once
// The device's settings store as the engine hands it to behaviours: every read and write goes through to
// the store, and the recorder learns which stored values a recorded round read before writing them.
// Does not keep values of its own.
#include "engine/core/replay/recorder.h"
#include "engine/core/services/settings_store.h"

namespace engine {

class SettingsTap : public SettingsStore {
public:
    SettingsTap(SettingsStore& store, Recorder& recorder) : store_(store), recorder_(recorder) {}
    std::optional<SettingValue> read(const std::string& key) const override {
        std::optional<SettingValue> v = store_.read(key);
        if (recorder_.recording()) recorder_.settingRead(key, v);
        return v;
    }
    void write(const std::string& key, const SettingValue& value) override {
        if (recorder_.recording()) recorder_.settingWritten(key);
        store_.write(key, value);
    }
    void erase(const std::string& key) override {
        if (recorder_.recording()) recorder_.settingWritten(key);
        store_.erase(key);
    }
    std::vector<std::pair<std::string, SettingValue>> all() const override { return store_.all(); }

private:
    SettingsStore& store_;
    Recorder& recorder_;
};

}  // namespace engine
