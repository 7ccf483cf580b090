#include "engine/platform/web/local_storage_settings.h"

#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// localStorage may be missing or full (private mode); every call falls back quietly.
EM_JS(char*, frogStorageGet, (const char* key), {
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        if (v === null) return 0;
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    } catch (e) { return 0; }
});
EM_JS(void, frogStorageSet, (const char* key, const char* value), {
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); } catch (e) {}
});
EM_JS(void, frogStorageRemove, (const char* key), {
    try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
EM_JS(char*, frogStorageKeys, (const char* prefix), {
    try {
        var p = UTF8ToString(prefix), keys = [];
        for (var i = 0; i < window.localStorage.length; i++) {
            var k = window.localStorage.key(i);
            if (k && k.indexOf(p) === 0) keys.push(k.substring(p.length));
        }
        var s = JSON.stringify(keys), n = lengthBytesUTF8(s) + 1, out = _malloc(n);
        stringToUTF8(s, out, n);
        return out;
    } catch (e) { return 0; }
});

std::optional<std::string> take(char* p) {
    if (!p) return std::nullopt;
    std::string s(p);
    std::free(p);
    return s;
}

}  // namespace

std::string LocalStorageSettings::encode(const SettingValue& v) {
    nlohmann::json j;
    switch (v.type) {
        case SettingValue::Type::Int: j = {{"type", "int"}, {"value", v.i}}; break;
        case SettingValue::Type::Float: j = {{"type", "float"}, {"value", v.f}}; break;
        case SettingValue::Type::String: j = {{"type", "string"}, {"value", v.s}}; break;
    }
    return j.dump();
}

std::optional<SettingValue> LocalStorageSettings::decode(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("type") || !j.contains("value")) return std::nullopt;
    const auto& type = j["type"];
    const auto& value = j["value"];
    SettingValue v;
    if (type == "int" && value.is_number_integer()) {
        long long n = value.get<long long>();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return std::nullopt;
        v.type = SettingValue::Type::Int;
        v.i = static_cast<int32_t>(n);
    } else if (type == "float" && value.is_number()) {
        double f = value.get<double>();
        if (!std::isfinite(f)) return std::nullopt;
        v.type = SettingValue::Type::Float;
        v.f = static_cast<float>(f);
    } else if (type == "string" && value.is_string()) {
        v.type = SettingValue::Type::String;
        v.s = value.get<std::string>();
    } else {
        return std::nullopt;
    }
    return v;
}

std::optional<SettingValue> LocalStorageSettings::read(const std::string& key) const {
    auto text = take(frogStorageGet((prefix_ + key).c_str()));
    return text ? decode(*text) : std::nullopt;
}

void LocalStorageSettings::write(const std::string& key, const SettingValue& value) {
    frogStorageSet((prefix_ + key).c_str(), encode(value).c_str());
}

void LocalStorageSettings::erase(const std::string& key) { frogStorageRemove((prefix_ + key).c_str()); }

std::vector<std::pair<std::string, SettingValue>> LocalStorageSettings::all() const {
    std::vector<std::pair<std::string, SettingValue>> out;
    auto text = take(frogStorageKeys(prefix_.c_str()));
    if (!text) return out;
    auto keys = nlohmann::json::parse(*text, nullptr, false);
    if (!keys.is_array()) return out;
    for (const auto& k : keys)
        if (k.is_string())
            if (auto v = read(k.get<std::string>())) out.emplace_back(k.get<std::string>(), *v);
    return out;
}

}  // namespace engine
