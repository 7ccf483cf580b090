#pragma once
// Behaviour fields to and from JSON: editor values in scene files, and the dump.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/behaviour/fields.h"

namespace engine {

// Resolves an object reference written in a scene file ("name", "parent/child" or "#template").
using RefResolver = std::function<SceneObject*(const std::string&)>;

// The one guarded way content values are read: sets the fields named in `values`; a value of the wrong
// kind is reported through `warn` and the field keeps what it had; reports names the visitor did not ask for.
class FieldsFromJson : public Fields {
public:
    FieldsFromJson(const nlohmann::json& values, RefResolver resolve, std::function<void(const std::string&)> warn);
    using Fields::field;
    void field(const char* name, int& v) override;
    void field(const char* name, unsigned& v) override;
    void field(const char* name, float& v) override;
    void field(const char* name, bool& v) override;
    void field(const char* name, std::string& v) override;
    void field(const char* name, Vec2& v) override;
    void field(const char* name, Vec3& v) override;
    void field(const char* name, Rect& v) override;
    void field(const char* name, Color& v) override;
    void field(const char* name, ObjRef& v) override;
    void field(const char* name, std::vector<std::string>& v) override;
    void field(const char* name, std::vector<Vec3>& v) override;
    void field(const char* name, std::vector<ObjRef>& v) override;
    // Marks a name as read elsewhere, so that reportUnused leaves it alone.
    void skip(const char* name) { used_.push_back(name); }
    // Names in the file that matched no field.
    void reportUnused() const;

private:
    const nlohmann::json* take(const char* name);
    // Reads a fixed-length list of numbers; false (after a warning) when it is anything else.
    bool numbers(const char* name, const nlohmann::json& j, float* out, size_t count, size_t optional = 0);
    ObjRef resolveRef(const nlohmann::json& j);
    const nlohmann::json& values_;
    RefResolver resolve_;
    std::function<void(const std::string&)> warn_;
    std::vector<std::string> used_;
};

// Writes every field into a JSON object (references as the object's name and id).
class FieldsToJson : public Fields {
public:
    explicit FieldsToJson(nlohmann::json& out) : out_(out) {}
    using Fields::field;
    void field(const char* name, int& v) override { out_[name] = v; }
    void field(const char* name, unsigned& v) override { out_[name] = v; }
    void field(const char* name, float& v) override { out_[name] = v; }
    void field(const char* name, bool& v) override { out_[name] = v; }
    void field(const char* name, std::string& v) override { out_[name] = v; }
    void field(const char* name, Vec2& v) override;
    void field(const char* name, Vec3& v) override;
    void field(const char* name, Rect& v) override;
    void field(const char* name, Color& v) override;
    void field(const char* name, ObjRef& v) override;
    void field(const char* name, std::vector<std::string>& v) override { out_[name] = v; }
    void field(const char* name, std::vector<Vec3>& v) override;
    void field(const char* name, std::vector<ObjRef>& v) override;

private:
    nlohmann::json& out_;
};

nlohmann::json toJson(const Vec3& v);
nlohmann::json toJson(const Color& c);
nlohmann::json refJson(const ObjRef& r);
Vec3 vec3From(const nlohmann::json& j, Vec3 fallback = {});

}  // namespace engine
