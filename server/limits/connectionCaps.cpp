/*
 * Counts open connections per key, so each admitted connection must be released exactly once, with
 * the keys admit returned.
 */
#include "limits/connectionCaps.h"

namespace frogrank {

std::optional<AddressKeys> ConnectionCaps::admit(std::string_view addr) {
    AddressKeys keys = addressKeys(addr);
    std::lock_guard lock(mutex_);
    auto held = [&](const std::string& key) {
        auto it = open_.find(key);
        return it == open_.end() ? size_t{0} : it->second;
    };
    // Both caps are tested before either count moves, so a refusal has nothing to undo. With a cap
    // of 2, a third connection finds 2 held.
    if (perAddress_ && held(keys.own) >= perAddress_) return std::nullopt;
    if (perPrefix_ && !keys.prefix.empty() && held(keys.prefix) >= perPrefix_) return std::nullopt;
    ++open_[keys.own];
    if (!keys.prefix.empty()) ++open_[keys.prefix];
    return keys;
}

void ConnectionCaps::release(const AddressKeys& keys) {
    std::lock_guard lock(mutex_);
    for (const std::string* key : {&keys.own, &keys.prefix}) {
        if (key->empty()) continue;
        auto it = open_.find(*key);
        // Dropping a key at zero keeps the map from growing with every address ever seen.
        if (it != open_.end() && --it->second == 0) open_.erase(it);
    }
}

}  // namespace frogrank
