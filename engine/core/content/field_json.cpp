#include "engine/core/content/field_json.h"

#include <algorithm>

namespace engine {

using nlohmann::json;

Vec3 vec3From(const json& j, Vec3 f) {
    if (!j.is_array() || j.size() < 3) return f;
    for (int i = 0; i < 3; ++i)
        if (!j[i].is_number()) return f;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

Vec2 vec2From(const json& j, Vec2 f) {
    if (!j.is_array() || j.size() < 2 || !j[0].is_number() || !j[1].is_number()) return f;
    return {j[0].get<float>(), j[1].get<float>()};
}

Color colorFrom(const json& j, Color f) {
    if (!j.is_array() || j.size() < 3) return f;
    for (const auto& e : j)
        if (!e.is_number()) return f;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

json toJson(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
json toJson(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
json refJson(const ObjRef& r) {
    if (!r) return nullptr;
    return json{{"name", r->name()}, {"id", r->id()}};
}

FieldsFromJson::FieldsFromJson(const json& values, RefResolver resolve, std::function<void(const std::string&)> warn)
    : values_(values), resolve_(std::move(resolve)), warn_(std::move(warn)) {}

const json* FieldsFromJson::take(const char* name) {
    if (!values_.is_object()) return nullptr;
    auto it = values_.find(name);
    if (it == values_.end()) return nullptr;
    used_.push_back(name);
    return &*it;
}

void FieldsFromJson::reportUnused() const {
    if (!values_.is_object()) return;
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (std::find(used_.begin(), used_.end(), it.key()) == used_.end()) warn_("unknown field " + it.key());
}

void FieldsFromJson::field(const char* name, int& v) {
    if (auto j = take(name)) {
        if (j->is_number()) v = j->get<int>();
        else warn_(std::string("field ") + name + " wants a number");
    }
}
void FieldsFromJson::field(const char* name, float& v) {
    if (auto j = take(name)) {
        if (j->is_number()) v = j->get<float>();
        else warn_(std::string("field ") + name + " wants a number");
    }
}
void FieldsFromJson::field(const char* name, bool& v) {
    if (auto j = take(name)) {
        if (j->is_boolean()) v = j->get<bool>();
        else warn_(std::string("field ") + name + " wants true or false");
    }
}
void FieldsFromJson::field(const char* name, std::string& v) {
    if (auto j = take(name)) {
        if (j->is_string()) v = j->get<std::string>();
        else warn_(std::string("field ") + name + " wants a text");
    }
}
void FieldsFromJson::field(const char* name, Vec3& v) {
    if (auto j = take(name)) v = vec3From(*j, v);
}
void FieldsFromJson::field(const char* name, Color& v) {
    if (auto j = take(name)) v = colorFrom(*j, v);
}
ObjRef FieldsFromJson::resolveRef(const json& j) {
    if (j.is_null()) return {};
    if (!j.is_string()) {
        warn_("object reference wants a name");
        return {};
    }
    SceneObject* o = resolve_(j.get<std::string>());
    if (!o) warn_("no object \"" + j.get<std::string>() + "\"");
    return ObjRef(o);
}
void FieldsFromJson::field(const char* name, ObjRef& v) {
    if (auto j = take(name)) v = resolveRef(*j);
}
void FieldsFromJson::field(const char* name, std::vector<std::string>& v) {
    if (auto j = take(name)) {
        v.clear();
        if (j->is_array())
            for (const auto& e : *j) v.push_back(e.is_string() ? e.get<std::string>() : std::string{});
    }
}
void FieldsFromJson::field(const char* name, std::vector<Vec3>& v) {
    if (auto j = take(name)) {
        v.clear();
        if (j->is_array())
            for (const auto& e : *j) v.push_back(vec3From(e));
    }
}
void FieldsFromJson::field(const char* name, std::vector<ObjRef>& v) {
    if (auto j = take(name)) {
        v.clear();
        if (j->is_array())
            for (const auto& e : *j) v.push_back(resolveRef(e));
    }
}

void FieldsToJson::field(const char* name, Vec3& v) { out_[name] = toJson(v); }
void FieldsToJson::field(const char* name, Color& v) { out_[name] = toJson(v); }
void FieldsToJson::field(const char* name, ObjRef& v) { out_[name] = refJson(v); }
void FieldsToJson::field(const char* name, std::vector<Vec3>& v) {
    json a = json::array();
    for (const auto& e : v) a.push_back(toJson(e));
    out_[name] = a;
}
void FieldsToJson::field(const char* name, std::vector<ObjRef>& v) {
    json a = json::array();
    for (const auto& e : v) a.push_back(refJson(e));
    out_[name] = a;
}

}  // namespace engine
