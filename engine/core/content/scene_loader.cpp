#include "engine/core/content/scene_loader.h"

#include <fstream>
#include <sstream>

#include "engine/core/content/field_json.h"
#include "engine/core/engine.h"

namespace engine {

using nlohmann::json;

SceneLoader::SceneLoader(std::string contentDir, const Registry& registry)
    : contentDir_(std::move(contentDir)), registry_(registry) {
    json index = readJson(contentDir_ + "/scenes/index.json");
    if (index.is_object() && index["scenes"].is_array())
        for (const auto& f : index["scenes"])
            if (f.is_string()) sceneFiles_.push_back(f.get<std::string>());
}

json SceneLoader::readJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) return json();
    std::stringstream ss;
    ss << in.rdbuf();
    json j = json::parse(ss.str(), nullptr, false);
    return j.is_discarded() ? json() : j;
}

void SceneLoader::warn(World& world, const std::string& line) { world.engine().log().once(line, "content: " + line); }

bool SceneLoader::loadDocument(const std::string& file, json& objects, json& templates, json& materials, int depth) {
    if (depth > 8) return false;
    json doc = readJson(contentDir_ + "/scenes/" + file);
    if (!doc.is_object()) return false;
    if (doc.contains("include") && doc["include"].is_array())
        for (const auto& inc : doc["include"])
            if (inc.is_string() && !loadDocument(inc.get<std::string>(), objects, templates, materials, depth + 1))
                return false;
    for (const char* key : {"objects", "templates"}) {
        json& into = std::string(key) == "objects" ? objects : templates;
        if (doc.contains(key) && doc[key].is_array())
            for (const auto& o : doc[key]) into.push_back(o);
    }
    if (doc.contains("materials") && doc["materials"].is_object())
        for (auto it = doc["materials"].begin(); it != doc["materials"].end(); ++it) materials[it.key()] = it.value();
    return true;
}

bool SceneLoader::build(World& world, int index) {
    if (index < 0 || index >= sceneCount()) return false;
    json objects = json::array(), templates = json::array(), materials = json::object();
    if (!loadDocument(sceneFiles_[index], objects, templates, materials, 0)) {
        world.engine().log().info("content: cannot read scene " + sceneFiles_[index]);
        return false;
    }
    json scene{{"objects", objects}, {"templates", templates}, {"materials", materials}};
    return buildFrom(world, scene);
}

namespace {
Material materialFrom(const json& j) {
    Material m;
    if (!j.is_object()) return m;
    m.name = j.value("name", std::string{});
    m.color = colorFrom(j.value("color", json()), m.color);
    m.texture = j.value("texture", std::string{});
    m.offset = vec2From(j.value("offset", json()), m.offset);
    m.scale = vec2From(j.value("scale", json()), m.scale);
    return m;
}
}  // namespace

bool SceneLoader::buildFrom(World& world, const json& scene) {
    materials_.clear();
    pending_.clear();
    if (scene.contains("materials") && scene["materials"].is_object())
        for (auto it = scene["materials"].begin(); it != scene["materials"].end(); ++it) {
            auto m = std::make_shared<Material>(materialFrom(it.value()));
            if (m->name.empty()) m->name = it.key();
            materials_[it.key()] = m;
        }
    if (scene.contains("templates"))
        for (const auto& t : scene["templates"]) buildObject(world, t, nullptr, true);
    if (scene.contains("objects"))
        for (const auto& o : scene["objects"]) buildObject(world, o, nullptr, false);
    applyBehaviours(world);
    return true;
}

SceneObject& SceneLoader::buildObject(World& world, const json& desc, SceneObject* parent, bool isTemplate) {
    std::string name = desc.value("name", std::string("object"));
    SceneObject& o = isTemplate ? world.createTemplate(name, parent) : world.create(name, parent);
    o.setLocalPosition(vec3From(desc.value("position", json()), {}));
    o.setLocalEuler(vec3From(desc.value("euler", json()), {}));
    o.setLocalScale(vec3From(desc.value("scale", json()), {1, 1, 1}));
    o.layer = desc.value("layer", 0);
    applyParts(o, desc);
    if (desc.contains("behaviours") && desc["behaviours"].is_array()) {
        for (const auto& b : desc["behaviours"]) {
            std::string cls = b.value("class", std::string{});
            auto behaviour = registry_.make(cls);
            if (!behaviour) {
                warn(world, "unknown behaviour class \"" + cls + "\" on " + name);
                continue;
            }
            Behaviour& added = o.addBehaviour(std::move(behaviour));
            pending_.push_back({&added, b.value("fields", json::object()), cls + " on " + name});
        }
    }
    if (desc.contains("children") && desc["children"].is_array())
        for (const auto& c : desc["children"]) buildObject(world, c, &o, isTemplate);
    // Activity last, so that children are attached before the object may turn inactive.
    if (desc.contains("active") && desc["active"].is_boolean() && !desc["active"].get<bool>()) o.setActive(false);
    if (desc.value("persistent", false)) world.keepAcrossLoads(o);
    return o;
}

void SceneLoader::applyParts(SceneObject& o, const json& desc) {
    if (auto it = desc.find("renderer"); it != desc.end() && it->is_object()) {
        MeshRenderer& r = o.addRenderer();
        r.size = vec2From(it->value("size", json()), r.size);
        r.order = it->value("order", 0);
        r.enabled = it->value("enabled", true);
        if (it->contains("sprite")) {
            r.sprite = true;
            r.spriteName = it->value("sprite", std::string{});
        }
        const json& mat = it->value("material", json());
        if (mat.is_string() && materials_.count(mat.get<std::string>())) {
            r.setSharedMaterial(materials_[mat.get<std::string>()]);
        } else {
            auto m = std::make_shared<Material>(materialFrom(mat));
            if (m->name.empty()) m->name = o.name();
            r.setSharedMaterial(m);
        }
    }
    if (auto it = desc.find("label"); it != desc.end() && it->is_object()) {
        TextLabel& l = o.addLabel();
        l.text = it->value("text", std::string{});
        l.size = it->value("size", l.size);
        l.color = colorFrom(it->value("color", json()), l.color);
        std::string align = it->value("align", std::string("center"));
        l.align = align == "left" ? TextAlign::Left : align == "right" ? TextAlign::Right : TextAlign::Center;
        l.lineSpacing = it->value("lineSpacing", l.lineSpacing);
        l.anchorTop = it->value("anchorTop", false);
        l.order = it->value("order", l.order);
        l.bold = it->value("bold", false);
        l.outline = colorFrom(it->value("outline", json()), l.outline);
    }
    if (auto it = desc.find("camera"); it != desc.end() && it->is_object()) {
        Camera& c = o.addCamera();
        c.size = it->value("size", c.size);
        if (auto v = it->value("viewport", json()); v.is_array() && v.size() == 4)
            c.viewport = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
        c.depth = it->value("depth", c.depth);
        c.clearColor = it->value("clear", true);
        c.background = colorFrom(it->value("background", json()), c.background);
        c.cullingMask = it->value("cullingMask", c.cullingMask);
    }
    if (auto it = desc.find("collider"); it != desc.end() && it->is_object()) {
        Collider& c = o.addCollider();
        c.center = vec3From(it->value("center", json()), c.center);
        c.size = vec3From(it->value("size", json()), c.size);
        c.trigger = it->value("trigger", false);
    }
    if (auto it = desc.find("audio"); it != desc.end() && it->is_object()) {
        AudioSource& a = o.addAudio();
        a.clip = it->value("clip", std::string{});
        a.volume = it->value("volume", 1.0f);
        a.loop = it->value("loop", false);
        a.playOnStart = it->value("playOnStart", false);
    }
    if (auto it = desc.find("animation"); it != desc.end() && it->is_object()) {
        Animation& a = o.addAnimation();
        a.defaultClip = it->value("default", std::string{});
        a.playOnStart = it->value("playOnStart", false);
        if (auto clips = it->find("clips"); clips != it->end() && clips->is_object()) {
            for (auto c = clips->begin(); c != clips->end(); ++c) {
                AnimationClip clip;
                clip.length = c->value("length", 1.0f);
                clip.loop = c->value("loop", false);
                if (auto keys = c->find("keys"); keys != c->end() && keys->is_array()) {
                    for (const auto& k : *keys) {
                        AnimationKey key;
                        key.t = k.value("t", 0.0f);
                        if (k.contains("position")) key.position = vec3From(k["position"]);
                        if (k.contains("euler")) key.euler = vec3From(k["euler"]);
                        if (k.contains("scale")) key.scale = vec3From(k["scale"], {1, 1, 1});
                        if (k.contains("texture") && k["texture"].is_string()) key.texture = k["texture"].get<std::string>();
                        if (k.contains("color")) key.color = colorFrom(k["color"]);
                        clip.keys.push_back(key);
                    }
                }
                a.clips[c.key()] = clip;
            }
        }
    }
}

SceneObject* SceneLoader::resolve(World& world, const std::string& ref) const {
    if (ref.empty()) return nullptr;
    if (ref[0] == '#') return world.findTemplate(ref.substr(1));
    // "parent/child/..." walks down from the first object of the first name.
    std::vector<std::string> parts;
    std::stringstream ss(ref);
    for (std::string p; std::getline(ss, p, '/');) parts.push_back(p);
    SceneObject* o = nullptr;
    for (const auto& p : world.objects())
        if (p->name() == parts[0]) { o = p.get(); break; }
    if (!o)
        for (const auto& t : world.templates())
            if (t->name() == parts[0]) { o = t.get(); break; }
    for (size_t i = 1; o && i < parts.size(); ++i) o = o->childByName(parts[i]);
    return o;
}

void SceneLoader::applyBehaviours(World& world) {
    for (auto& p : pending_) {
        FieldsFromJson from(
            p.fields, [&](const std::string& ref) { return resolve(world, ref); },
            [&](const std::string& line) { warn(world, p.where + ": " + line); });
        p.behaviour->describe(from);
        from.reportUnused();
    }
    pending_.clear();
}

}  // namespace engine
