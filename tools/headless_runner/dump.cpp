/*
 * Turns live engine state into JSON values that the runner gathers into one dump. Each function
 * builds a new value from its argument and shares nothing with the others, so they can be called
 * in any order. Parts an object may lack, such as a label, renderer or camera, become keys only
 * when present, so a reader must test for the key first. The runner also compares the text of
 * objectJson between frames to detect changes, so a field added there also affects when a watched
 * object triggers a dump.
 */
#include "tools/headless_runner/dump.h"

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/content/field_json.h"

namespace headless {

using nlohmann::json;

json objectJson(const engine::SceneObject& o) {
    json j;
    j["id"] = o.id();
    j["name"] = o.name();
    j["template"] = o.clonedFrom();
    // The parent is given by id, or null at the top, so the tree can be rebuilt from a flat list
    // of objects.
    j["parent"] = o.parent() ? json(o.parent()->id()) : json(nullptr);
    j["activeSelf"] = o.activeSelf();
    j["active"] = o.activeInHierarchy();
    j["position"] = engine::toJson(o.position());
    j["euler"] = engine::toJson(o.localEuler());
    j["scale"] = engine::toJson(o.localScale());
    if (o.label()) j["text"] = o.label()->text;
    if (const auto* r = o.renderer()) {
        const engine::Material& m = r->sharedMaterial();
        j["material"] = m.name;
        j["color"] = engine::toJson(m.color);
        // The texture comes from the renderer, while name, colour, offset and scale come from its
        // shared material.
        j["texture"] = r->shownTexture();
        j["textureOffset"] = json::array({m.offset.x, m.offset.y});
        j["textureScale"] = json::array({m.scale.x, m.scale.y});
    }
    if (const auto* a = o.animation()) {
        // Starts as an array so that an animation with nothing playing gives [] and not null.
        json clips = json::array();
        for (const auto& p : a->playing()) clips.push_back({{"name", p.name()}, {"speed", a->speed(p.name())}});
        j["clips"] = clips;
    }
    if (const auto* c = o.camera()) {
        j["camera"] = {{"size", c->size},
                       {"viewport", json::array({c->viewport.x, c->viewport.y, c->viewport.w, c->viewport.h})}};
    }
    if (!o.behaviours().empty()) {
        json bs = json::array();
        for (const auto& b : o.behaviours()) {
            json fields = json::object();
            // The writer fills the fields object it was given, so describe must run before fields
            // is copied into the entry below.
            engine::FieldsToJson out(fields);
            b->describe(out);
            bs.push_back({{"class", b->className()}, {"fields", fields}});
        }
        j["behaviours"] = bs;
    }
    return j;
}

// The type is written beside the value, so an int 3 and a float 3 stay distinct. A type added to
// the enum needs its own case here, or its settings drop out of the result.
json settingsJson(const engine::SettingsStore& s) {
    json j = json::object();
    for (const auto& [key, v] : s.all()) {
        switch (v.type) {
            case engine::SettingValue::Type::Int: j[key] = {{"type", "int"}, {"value", v.i}}; break;
            case engine::SettingValue::Type::Float: j[key] = {{"type", "float"}, {"value", v.f}}; break;
            case engine::SettingValue::Type::String: j[key] = {{"type", "string"}, {"value", v.s}}; break;
        }
    }
    return j;
}

// The registry holds pointers of several types; the visitor reads through each one, so the result
// shows the values at the time of the call.
json classValuesJson(const engine::Registry& r) {
    json j = json::object();
    // Not a structured binding: the web compiler cannot capture one in a lambda.
    for (const auto& entry : r.classValues()) std::visit([&](auto* p) { j[entry.first] = *p; }, entry.second.ptr);
    return j;
}

json requestsJson(const engine::ScriptedHttp& http) {
    json list = json::array();
    for (const auto& rec : http.sent()) {
        const auto& p = *rec.pending;
        json headers = json::object();
        for (const auto& [k, v] : p.request.headers) headers[k] = v;
        json r{{"method", p.request.method},
               {"url", p.request.url},
               {"headers", headers},
               {"body", p.request.body},
               {"done", p.done}};
        // A request still waiting has no "result" key at all; "done" tells the two cases apart.
        if (p.done)
            r["result"] = {{"ok", p.reply.ok},
                           {"status", p.reply.status},
                           {"text", p.reply.text},
                           {"error", p.reply.error}};
        list.push_back(r);
    }
    return list;
}

json keyboardJson(const engine::FakeKeyboard& k) {
    json j{{"hideInput", k.hideInput()}, {"timesOpened", k.timesOpened()}};
    // With no current keyboard, only hideInput and timesOpened are written.
    if (auto s = k.current()) {
        j["text"] = s->text;
        j["visible"] = s->visible;
        j["done"] = s->done;
        j["options"] = {{"type", s->options.type},           {"autocorrection", s->options.autocorrection},
                        {"multiline", s->options.multiline}, {"secure", s->options.secure},
                        {"hint", s->options.hint},           {"characterLimit", s->options.characterLimit}};
    }
    return j;
}

}  // namespace headless
