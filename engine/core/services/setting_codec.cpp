/*
 * Turns one settings value into a small JSON object and back. The type tag is written beside the
 * value and decides on reading which field is filled, so a whole number saved as a float comes
 * back as a float. Decoding checks shape, tag and range in turn and throws on none of them.
 */
#include "engine/core/services/setting_codec.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {

std::string encodeSetting(const SettingValue& v) {
    nlohmann::json j;
    switch (v.type) {
        case SettingValue::Type::Int: j = {{"type", "int"}, {"value", v.i}}; break;
        case SettingValue::Type::Float: j = {{"type", "float"}, {"value", v.f}}; break;
        case SettingValue::Type::String: j = {{"type", "string"}, {"value", v.s}}; break;
    }
    // Invalid UTF-8 in a stored text is replaced rather than thrown on.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<SettingValue> decodeSetting(const std::string& text) {
    // The false makes a syntax error come back as a discarded value, not an exception.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto type = j.find("type");
    auto value = j.find("value");
    if (type == j.end() || value == j.end() || !type->is_string()) return std::nullopt;
    SettingValue v;
    if (*type == "int" && value->is_number_integer()) {
        // Must come before the signed read: 18446744073709551615 would wrap to -1 there and pass
        // the range check below.
        if (value->is_number_unsigned() && value->get<unsigned long long>() > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        long long n = value->get<long long>();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return std::nullopt;
        v.type = SettingValue::Type::Int;
        v.i = static_cast<int32_t>(n);
    } else if (*type == "float" && value->is_number()) {
        double f = value->get<double>();
        // 1e39 is a fine double but too large for a float, and casting it would be undefined.
        if (!std::isfinite(f) || std::fabs(f) > std::numeric_limits<float>::max()) return std::nullopt;
        v.type = SettingValue::Type::Float;
        v.f = static_cast<float>(f);
    } else if (*type == "string" && value->is_string()) {
        v.type = SettingValue::Type::String;
        v.s = value->get<std::string>();
    } else {
        return std::nullopt;
    }
    return v;
}

}  // namespace engine
