#pragma once
// One settings value as text ({"type":"int","value":5}), for stores that keep only text.
#include <optional>
#include <string>

#include "engine/core/services/settings_store.h"

namespace engine {

std::string encodeSetting(const SettingValue& value);
// Malformed or out-of-range text reads as missing.
std::optional<SettingValue> decodeSetting(const std::string& text);

}  // namespace engine
