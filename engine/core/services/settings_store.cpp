/*
 * Typed getters and setters over the virtual read and write. A setter tags its value with the
 * type; a getter returns it only when the stored tag matches, so 5 saved with setInt reads 0
 * through getFloat.
 */
#include "engine/core/services/settings_store.h"

namespace engine {

int32_t SettingsStore::getInt(const std::string& key) const {
    auto v = read(key);
    // The test for presence comes first, since v may hold nothing to look into.
    return v && v->type == SettingValue::Type::Int ? v->i : 0;
}

float SettingsStore::getFloat(const std::string& key) const {
    auto v = read(key);
    return v && v->type == SettingValue::Type::Float ? v->f : 0.0f;
}

std::string SettingsStore::getString(const std::string& key) const {
    auto v = read(key);
    return v && v->type == SettingValue::Type::String ? v->s : std::string{};
}

void SettingsStore::setInt(const std::string& key, int32_t v) {
    SettingValue s;
    s.type = SettingValue::Type::Int;
    s.i = v;
    write(key, s);
}

void SettingsStore::setFloat(const std::string& key, float v) {
    SettingValue s;
    s.type = SettingValue::Type::Float;
    s.f = v;
    write(key, s);
}

void SettingsStore::setString(const std::string& key, std::string v) {
    SettingValue s;
    s.type = SettingValue::Type::String;
    s.s = std::move(v);
    write(key, s);
}

}  // namespace engine
