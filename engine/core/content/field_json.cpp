/*
 * Fills a behaviour's fields from content JSON and writes fields out as JSON. On reading, each
 * field() call looks its name up with take(), checks the value's type and range, and then assigns
 * it or warns. A name absent from the content leaves the field at the value it had. reportUnused()
 * relies on the names take() has gathered, so it must come after the field() calls.
 */
#include "engine/core/content/field_json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

using nlohmann::json;

// All or nothing: [1, 2] or a non-number among the first three gives the fallback f whole, while
// elements past the third are ignored.
Vec3 vec3From(const json& j, Vec3 f) {
    if (!j.is_array() || j.size() < 3) return f;
    for (int i = 0; i < 3; ++i)
        if (!j[i].is_number()) return f;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

json toJson(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
json toJson(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
// An empty reference is written as null. A set one becomes an object with name and id, not the
// bare name that resolveRef() reads.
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
    // Noted before the value is checked, so a known field with a bad value gets its own warning
    // and is not also reported as unknown.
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
        // A value that is not a number becomes NaN, which fails the check below and so shares its
        // warning.
        double d = j->is_number() ? j->get<double>() : std::nan("");
        // Out of range would be undefined in the conversion; such a value is a content mistake.
        if (std::isfinite(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            v = static_cast<int>(d);
        else warn_(std::string("field ") + name + " wants a whole number");
    }
}
void FieldsFromJson::field(const char* name, unsigned& v) {
    if (auto j = take(name)) {
        double d = j->is_number() ? j->get<double>() : std::nan("");
        // NaN fails the first comparison and infinity the second, so no separate finite check is
        // needed. -1 and 2.5 are both refused.
        if (d >= 0 && d <= std::numeric_limits<unsigned>::max() && d == std::floor(d)) v = static_cast<unsigned>(d);
        else
            warn_(std::string("field ") + name + " wants a whole number from 0 to " +
                  std::to_string(std::numeric_limits<unsigned>::max()));
    }
}
void FieldsFromJson::field(const char* name, float& v) {
    if (auto j = take(name)) {
        double d = j->is_number() ? j->get<double>() : std::nan("");
        // The range is checked on the double, because converting one beyond float's range is
        // undefined.
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) v = static_cast<float>(d);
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
// Accepts from count - optional to count numbers. With count 4 and optional 1, lists of 3 or 4
// pass, and the warning reads "wants 3 or 4 numbers".
bool FieldsFromJson::numbers(const char* name, const json& j, float* out, size_t count, size_t optional) {
    bool fits = j.is_array() && j.size() + optional >= count && j.size() <= count;
    // Every element is checked before out is touched, so one bad number leaves the field as it
    // was.
    for (size_t i = 0; fits && i < j.size(); ++i) {
        double d = j[i].is_number() ? j[i].get<double>() : std::nan("");
        fits = std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
    }
    if (!fits) {
        warn_(std::string("field ") + name + " wants " + std::to_string(count - optional) +
              (optional ? " or " + std::to_string(count) : std::string()) + " numbers");
        return false;
    }
    // Runs to the list's own length: places left out keep what the caller put in out.
    for (size_t i = 0; i < j.size(); ++i) out[i] = j[i].get<float>();
    return true;
}
void FieldsFromJson::field(const char* name, Vec2& v) {
    float n[2];
    // n starts unset and is read only after numbers() has filled all of it.
    if (auto j = take(name); j && numbers(name, *j, n, 2)) v = {n[0], n[1]};
}
void FieldsFromJson::field(const char* name, Vec3& v) {
    float n[3];
    if (auto j = take(name); j && numbers(name, *j, n, 3)) v = {n[0], n[1], n[2]};
}
void FieldsFromJson::field(const char* name, Rect& v) {
    float n[4];
    if (auto j = take(name); j && numbers(name, *j, n, 4)) v = {n[0], n[1], n[2], n[3]};
}
void FieldsFromJson::field(const char* name, Color& v) {
    // The preset 1 is the alpha of a colour given as three numbers: [1, 0.5, 0] is read as 1, 0.5,
    // 0, 1.
    float n[4] = {0, 0, 0, 1};
    if (auto j = take(name); j && numbers(name, *j, n, 4, 1)) v = {n[0], n[1], n[2], n[3]};
}
ObjRef FieldsFromJson::resolveRef(const json& j) {
    // Null is the way to say "no object" and passes without a warning; a wrong type or an unknown
    // name also gives an empty reference, but warns.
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
        // A list field that is present replaces the old list entirely; a value that is not an
        // array leaves it empty.
        v.clear();
        // An element that is not a string becomes an empty one, so later entries keep their index.
        if (j->is_array())
            for (const auto& e : *j) v.push_back(e.is_string() ? e.get<std::string>() : std::string{});
    }
}
void FieldsFromJson::field(const char* name, std::vector<Vec3>& v) {
    if (auto j = take(name)) {
        v.clear();
        // A malformed element takes the fallback of vec3From() and still fills its place.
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

void FieldsToJson::field(const char* name, Vec2& v) { out_[name] = json::array({v.x, v.y}); }
void FieldsToJson::field(const char* name, Vec3& v) { out_[name] = toJson(v); }
void FieldsToJson::field(const char* name, Rect& v) { out_[name] = json::array({v.x, v.y, v.w, v.h}); }
void FieldsToJson::field(const char* name, Color& v) { out_[name] = toJson(v); }
void FieldsToJson::field(const char* name, ObjRef& v) { out_[name] = refJson(v); }
void FieldsToJson::field(const char* name, std::vector<Vec3>& v) {
    // Started as an array so that an empty list is written as [] and not as null.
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
