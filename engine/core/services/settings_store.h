#pragma once
// Persistent key-value settings with int, float and string values. Does not convert between types.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct SettingValue {
    enum class Type { Int, Float, String } type = Type::String;
    int32_t i = 0;
    float f = 0;
    std::string s;
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<SettingValue> read(const std::string& key) const = 0;
    // Each write is complete once this returns.
    virtual void write(const std::string& key, const SettingValue& value) = 0;
    virtual void erase(const std::string& key) = 0;
    virtual std::vector<std::pair<std::string, SettingValue>> all() const = 0;

    // Missing keys, or keys of another type, read 0 or empty.
    int32_t getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    std::string getString(const std::string& key) const;
    bool has(const std::string& key) const { return read(key).has_value(); }
    void setInt(const std::string& key, int32_t v);
    void setFloat(const std::string& key, float v);
    void setString(const std::string& key, std::string v);
};

}  // namespace engine
