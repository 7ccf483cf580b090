/*
 * Keeps each setting as one localStorage entry, named by the prefix plus the key and holding the
 * encoded text. The JavaScript helpers return strings in memory from _malloc, take() copies and
 * frees them, and the class encodes or decodes around that. Nothing is cached, so a read asks the
 * browser again.
 */
#include "engine/platform/web/local_storage_settings.h"

#include <emscripten.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/services/setting_codec.h"

namespace engine {
namespace {

// localStorage may be missing or full (private mode); every call falls back quietly.
// clang-format off
EM_JS(char*, frogStorageGet, (const char* key), {
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        if (v === null) return 0;
        // The extra byte is for the closing zero, which lengthBytesUTF8 leaves out and
        // stringToUTF8 writes.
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
            // The prefix is cut off because read() adds it again: "frogpond:jump" is listed as
            // "jump".
            if (k && k.indexOf(p) === 0) keys.push(k.substring(p.length));
        }
        var s = JSON.stringify(keys), n = lengthBytesUTF8(s) + 1, out = _malloc(n);
        stringToUTF8(s, out, n);
        return out;
    } catch (e) { return 0; }
});
// clang-format on

std::optional<std::string> take(char* p) {
    if (!p) return std::nullopt;
    std::string s(p);
    // The page's _malloc and this free work on the same heap, so ownership of the buffer ends
    // here.
    std::free(p);
    return s;
}

}  // namespace

std::optional<SettingValue> LocalStorageSettings::read(const std::string& key) const {
    auto text = take(frogStorageGet((prefix_ + key).c_str()));
    return text ? decodeSetting(*text) : std::nullopt;
}

void LocalStorageSettings::write(const std::string& key, const SettingValue& value) {
    frogStorageSet((prefix_ + key).c_str(), encodeSetting(value).c_str());
}

void LocalStorageSettings::erase(const std::string& key) { frogStorageRemove((prefix_ + key).c_str()); }

std::vector<std::pair<std::string, SettingValue>> LocalStorageSettings::all() const {
    std::vector<std::pair<std::string, SettingValue>> out;
    auto text = take(frogStorageKeys(prefix_.c_str()));
    if (!text) return out;
    // With exceptions turned off, bad text parses to a discarded value, which the array test below
    // rejects.
    auto keys = nlohmann::json::parse(*text, nullptr, false);
    if (!keys.is_array()) return out;
    for (const auto& k : keys)
        if (k.is_string())
            if (auto v = read(k.get<std::string>())) out.emplace_back(k.get<std::string>(), *v);
    return out;
}

}  // namespace engine
