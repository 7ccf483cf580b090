/*
 * Turns scene JSON into live objects in two stages. Reading merges a scene file and its includes
 * into lists of objects and templates plus a map of materials, tagging each top-level entry with
 * its source file for warnings. Building makes the materials first, since renderers look them up
 * by name, then the object trees with their parts and behaviours. Behaviour values wait in a
 * pending list until the trees stand, because a reference may name an object described later. A
 * value of the wrong kind is logged and passed over, while an unreadable file fails the scene.
 */
#include "engine/core/content/scene_loader.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/content/field_json.h"
#include "engine/core/content/part_fields.h"
#include "engine/core/engine.h"

namespace engine {

using nlohmann::json;

namespace {

// Where each object came from travels with its description, for warnings.
constexpr const char* kFileKey = "$file";

// The keys an object description may hold besides the ones its visitor reads.
constexpr const char* kStructureKeys[] = {kFileKey, "behaviours", "children", "renderer", "label",
                                          "camera", "collider",   "audio",    "animation"};

// A missing key and a non-object parent both give the same static null, so callers can test the
// kind without checking the parent first. The result refers into `j`, which must outlive it.
const json& member(const json& j, const char* key) {
    static const json none;
    if (!j.is_object()) return none;
    auto it = j.find(key);
    return it == j.end() ? none : *it;
}

}  // namespace

// An unreadable index leaves the list empty, and build then refuses any index. Entries that are
// not strings are dropped and later ones move up: ["a.json", 5, "b.json"] gives b.json index 1.
SceneLoader::SceneLoader(std::string contentDir, const Registry& registry)
    : contentDir_(std::move(contentDir)), registry_(registry) {
    json index = readJson(contentDir_ + "/scenes/index.json");
    if (member(index, "scenes").is_array())
        for (const auto& f : index["scenes"])
            if (f.is_string()) sceneFiles_.push_back(f.get<std::string>());
}

// Read through the C library: file streams would bring iostreams and locales into the phone build.
json SceneLoader::readJson(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return json();
    // With exceptions turned off, malformed JSON comes back as a discarded value. It leaves here
    // as null, so callers handle broken and absent files alike.
    json j = json::parse(in, nullptr, false);
    std::fclose(in);
    return j.is_discarded() ? json() : j;
}

namespace {
bool readBytes(const std::string& path, std::string& out) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    char buf[8192];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) out.append(buf, n);
    std::fclose(in);
    return true;
}

// FNV-1a in 64 bits: xor a byte in, then multiply, letting unsigned overflow wrap. Bytes are taken
// as unsigned char because plain char is signed on some platforms and would sign-extend values
// above 127 into a different hash.
struct Fnv64 {
    uint64_t h = 0xcbf29ce484222325ULL;
    void bytes(std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
    }
    // The length prefix keeps neighbouring texts apart: "ab" then "c" feeds 2:ab1:c, while "a"
    // then "bc" feeds 1:a2:bc. Without it both would feed abc.
    void text(std::string_view s) {
        bytes(std::to_string(s.size()) + ":");
        bytes(s);
    }
};

// Feeds the file's name and bytes, then walks its includes depth first. `seen` makes a file count
// once and ends include cycles.
void hashFile(const std::string& dir, const std::string& file, Fnv64& h, std::vector<std::string>& seen, int depth) {
    if (depth > 8 || std::find(seen.begin(), seen.end(), file) != seen.end()) return;
    seen.push_back(file);
    std::string bytes;
    bool read = readBytes(dir + "/" + file, bytes);
    h.text(file);
    // An absent file feeds a marker, so it hashes differently from an empty one, which feeds just
    // 0: here.
    h.text(read ? bytes : std::string("(missing)"));
    json doc = json::parse(bytes, nullptr, false);
    if (!read || !doc.is_object() || !member(doc, "include").is_array()) return;
    for (const auto& inc : doc["include"])
        if (inc.is_string()) hashFile(dir, inc.get<std::string>(), h, seen, depth + 1);
}
}  // namespace

// One `seen` list serves the index and the scenes, so an include shared by several scenes is
// hashed where it is first met.
std::string SceneLoader::contentIdentity(std::string_view rules) const {
    Fnv64 h;
    h.text(rules);
    std::vector<std::string> seen;
    hashFile(contentDir_ + "/scenes", "index.json", h, seen, 0);
    for (const auto& f : sceneFiles_) hashFile(contentDir_ + "/scenes", f, h, seen, 0);
    // Sixteen hex digits and the terminator; zero padding keeps the width fixed when the hash has
    // leading zeros.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h.h));
    return hex;
}

void SceneLoader::warn(World& world, const std::string& line) { world.engine().log().once(line, "content: " + line); }

// Includes are merged before the file's own entries, so included objects come first and the file's
// own materials replace included ones of the same name. One unreadable include fails the whole
// document. The root is depth 0 and depth 9 is refused, which turns an include cycle into a
// failure instead of endless recursion.
bool SceneLoader::loadDocument(const std::string& file, json& objects, json& templates, json& materials, int depth) {
    if (depth > 8) return false;
    json doc = readJson(contentDir_ + "/scenes/" + file);
    if (!doc.is_object()) return false;
    if (member(doc, "include").is_array())
        for (const auto& inc : doc["include"])
            if (inc.is_string() && !loadDocument(inc.get<std::string>(), objects, templates, materials, depth + 1))
                return false;
    for (const char* key : {"objects", "templates"}) {
        json& into = std::string(key) == "objects" ? objects : templates;
        const json& list = member(doc, key);
        if (!list.is_null() && !list.is_array()) fileWarnings_.push_back(file + ": " + key + " wants a list");
        if (!list.is_array()) continue;
        for (const auto& o : list) {
            if (!o.is_object()) {
                fileWarnings_.push_back(file + ": an object entry wants an object, not " + o.dump());
                continue;
            }
            into.push_back(o);
            // The tag goes on the merged copy, because once the lists are joined nothing else
            // tells which file an entry came from.
            into.back()[kFileKey] = file;
        }
    }
    if (member(doc, "materials").is_object())
        for (auto it = doc["materials"].begin(); it != doc["materials"].end(); ++it) materials[it.key()] = it.value();
    return true;
}

// With keepDocuments_ set, the outcome of the first read is kept by index, a failure and its
// warnings included, so later builds of that index read no files and still pass on the same
// warnings.
bool SceneLoader::build(World& world, int index) {
    if (index < 0 || index >= sceneCount()) return false;
    ReadScene fresh;
    auto kept = kept_.find(index);
    if (kept == kept_.end()) {
        json objects = json::array(), templates = json::array(), materials = json::object();
        fileWarnings_.clear();
        fresh.read = loadDocument(sceneFiles_[index], objects, templates, materials, 0);
        fresh.warnings = fileWarnings_;
        if (fresh.read) fresh.scene = json{{"objects", objects}, {"templates", templates}, {"materials", materials}};
        if (keepDocuments_) kept = kept_.emplace(index, std::move(fresh)).first;
    }
    // Once kept, `fresh` has been moved from, so the map's entry must be used instead.
    const ReadScene& r = kept == kept_.end() ? fresh : kept->second;
    for (const auto& line : r.warnings) warn(world, line);
    if (!r.read) {
        world.engine().log().info("content: cannot read scene " + sceneFiles_[index]);
        return false;
    }
    return buildFrom(world, r.scene);
}

// Null is let through: `describe` still runs, with no values to apply. Any other non-object is
// warned about and `describe` is not run, so a part it would have added is not added either.
// reportUnused has to come after `describe`, since a name counts as used once the visitor has
// asked for it.
void SceneLoader::read(World& world, const json& values, const std::string& where,
                       const std::function<void(FieldsFromJson&)>& describe) {
    if (!values.is_null() && !values.is_object()) {
        warn(world, where + ": wants an object");
        return;
    }
    FieldsFromJson from(values, nullptr, [&](const std::string& line) { warn(world, where + ": " + line); });
    describe(from);
    from.reportUnused();
}

bool SceneLoader::buildFrom(World& world, const json& scene) {
    // Both lists belong to one build; leftovers would let a renderer find an earlier scene's
    // material by name.
    materials_.clear();
    pending_.clear();
    if (member(scene, "materials").is_object())
        for (auto it = scene["materials"].begin(); it != scene["materials"].end(); ++it) {
            auto m = std::make_shared<Material>();
            read(world, it.value(), "material " + it.key(), [&](Fields& f) { describePart(f, *m); });
            if (m->name.empty()) m->name = it.key();
            m->nameCopies();
            materials_[it.key()] = m;
        }
    for (const char* key : {"templates", "objects"}) {
        const json& list = member(scene, key);
        if (!list.is_null() && !list.is_array()) warn(world, std::string(key) + " wants a list");
        if (list.is_array())
            for (const auto& o : list) buildObject(world, o, nullptr, std::string(key) == "templates", "scene");
    }
    // Must follow both loops, as a reference may point at an object or template from either list.
    applyBehaviours(world);
    return true;
}

void SceneLoader::buildObject(World& world, const json& desc, SceneObject* parent, bool isTemplate,
                              const std::string& file) {
    // Children carry no tag of their own from loadDocument, so they take the file passed down by
    // their parent.
    std::string from = member(desc, kFileKey).is_string() ? desc[kFileKey].get<std::string>() : file;
    if (!desc.is_object()) {
        warn(world, from + ": an object entry wants an object, not " + desc.dump());
        return;
    }
    std::string name = "object";
    Vec3 position, euler, scale{1, 1, 1};
    int layer = 0;
    bool active = true, persistent = false;
    // The callback holds `name` by reference: warnings use the object's real name once it is read,
    // and "object" before that.
    FieldsFromJson values(desc, nullptr,
                          [&](const std::string& line) { warn(world, from + ": " + name + ": " + line); });
    values.field("name", name);
    values.field("position", position);
    values.field("euler", euler);
    values.field("scale", scale);
    values.field("layer", layer);
    values.field("active", active);
    values.field("persistent", persistent);
    // These keys are read outside this visitor; unless skipped, reportUnused would call them
    // unknown.
    for (const char* key : kStructureKeys) values.skip(key);
    values.reportUnused();

    SceneObject& o = isTemplate ? world.createTemplate(name, parent) : world.create(name, parent);
    o.setLocalPosition(position);
    o.setLocalEuler(euler);
    o.setLocalScale(scale);
    o.layer = layer;
    std::string where = from + ": " + name;
    applyParts(world, o, desc, where);
    const json& behaviours = member(desc, "behaviours");
    if (!behaviours.is_null() && !behaviours.is_array()) warn(world, where + ": behaviours wants a list");
    if (behaviours.is_array()) {
        for (const auto& b : behaviours) {
            std::string cls;
            if (b.is_object() && b.contains("class") && b["class"].is_string()) cls = b["class"].get<std::string>();
            auto behaviour = b.is_object() ? registry_.make(cls) : nullptr;
            if (!behaviour) {
                warn(world, where + ": " +
                                (b.is_object() ? "unknown behaviour class \"" + cls + "\""
                                               : "a behaviour entry wants an object, not " + b.dump()));
                continue;
            }
            Behaviour& added = o.addBehaviour(std::move(behaviour));
            // The values are copied now and applied by applyBehaviours, when the objects they
            // refer to exist.
            pending_.push_back({&added, member(b, "fields"), where + ": " + cls});
        }
    }
    const json& children = member(desc, "children");
    if (!children.is_null() && !children.is_array()) warn(world, where + ": children wants a list");
    if (children.is_array())
        for (const auto& c : children) buildObject(world, c, &o, isTemplate, from);
    // Activity last, so that children are attached before the object may turn inactive.
    if (!active) o.setActive(false);
    if (persistent) world.keepAcrossLoads(o);
}

void SceneLoader::applyParts(World& world, SceneObject& o, const json& desc, const std::string& where) {
    if (const json& j = member(desc, "renderer"); !j.is_null()) {
        MeshRenderer& r = o.addRenderer();
        read(world, j, where + ": renderer", [&](FieldsFromJson& f) {
            describePart(f, r);
            f.skip("material");
            // Naming a sprite is what makes this a sprite renderer, so the flag is set by the
            // key's presence, before its value is read.
            if (j.contains("sprite")) {
                r.sprite = true;
                f.field("sprite", r.spriteName);
            }
        });
        const json& mat = member(j, "material");
        // Renderers naming the same scene material share one instance. An inline object, an absent
        // material or an unknown name gives this renderer a Material of its own, named after the
        // object if it has no name.
        if (mat.is_string() && materials_.count(mat.get<std::string>())) {
            r.setSharedMaterial(materials_[mat.get<std::string>()]);
        } else {
            auto m = std::make_shared<Material>();
            if (mat.is_string()) warn(world, where + ": renderer: no material \"" + mat.get<std::string>() + "\"");
            else read(world, mat, where + ": renderer: material", [&](Fields& f) { describePart(f, *m); });
            if (m->name.empty()) m->name = o.name();
            m->nameCopies();  // made now, not by the first renderer that takes a copy in play
            r.setSharedMaterial(m);
        }
    }
    // The label is added inside the callback, so a label that is not an object warns and adds
    // nothing. Camera, collider and audio below work the same way.
    if (const json& j = member(desc, "label"); !j.is_null())
        read(world, j, where + ": label", [&](Fields& f) { describePart(f, o.addLabel()); });
    if (const json& j = member(desc, "camera"); !j.is_null())
        read(world, j, where + ": camera", [&](Fields& f) { describePart(f, o.addCamera()); });
    if (const json& j = member(desc, "collider"); !j.is_null())
        read(world, j, where + ": collider", [&](Fields& f) { describePart(f, o.addCollider()); });
    if (const json& j = member(desc, "audio"); !j.is_null())
        read(world, j, where + ": audio", [&](Fields& f) { describePart(f, o.addAudio()); });
    if (const json& j = member(desc, "animation"); !j.is_null()) applyAnimation(world, o.addAnimation(), j, where);
}

void SceneLoader::applyAnimation(World& world, Animation& a, const json& j, const std::string& where) {
    read(world, j, where + ": animation", [&](FieldsFromJson& f) {
        f.field("default", a.defaultClip);
        f.field("playOnStart", a.playOnStart);
        f.skip("clips");
    });
    const json& clips = member(j, "clips");
    if (!clips.is_null() && !clips.is_object()) warn(world, where + ": animation: clips wants an object");
    // Without a clips object setClips is not called, and the animation keeps the clips it has.
    if (!clips.is_object()) return;
    Animation::Clips all;
    for (auto c = clips.begin(); c != clips.end(); ++c) {
        AnimationClip clip;
        std::string at = where + ": animation: clip " + c.key();
        read(world, c.value(), at, [&](FieldsFromJson& f) {
            f.field("length", clip.length);
            f.field("loop", clip.loop);
            f.skip("keys");
        });
        const json& keys = member(c.value(), "keys");
        if (!keys.is_null() && !keys.is_array()) warn(world, at + ": keys wants a list");
        if (keys.is_array())
            for (const auto& k : keys) {
                AnimationKey key;
                read(world, k, at + ": key", [&](Fields& f) {
                    f.field("t", key.t);
                    // A track is set only when the key names it.
                    auto track = [&](const char* name, auto& slot, auto start) {
                        // For {"t": 0.5, "position": [0, 1, 0]} the position slot is filled, while
                        // euler, scale, texture and color return here untouched.
                        const json& v = member(k, name);
                        if (v.is_null()) return;
                        f.field(name, start);
                        bool text = std::is_same_v<decltype(start), SharedText>;
                        // A value of the wrong kind, such as "position": 3, has been reported by
                        // field and must not set the slot. A list that field refuses leaves
                        // `start` as it was, and the slot takes that.
                        if (text ? v.is_string() : v.is_array()) slot = start;
                    };
                    track("position", key.position, Vec3{});
                    track("euler", key.euler, Vec3{});
                    track("scale", key.scale, Vec3{1, 1, 1});
                    track("texture", key.texture, SharedText{});
                    track("color", key.color, Color{});
                });
                clip.keys.push_back(key);
            }
        all[c.key()] = clip;
    }
    a.setClips(std::move(all));
}

// Gives null for an empty reference or when a step of the path is not found.
SceneObject* SceneLoader::resolve(World& world, const std::string& ref) const {
    if (ref.empty()) return nullptr;
    if (ref[0] == '#') return world.findTemplate(ref.substr(1));
    // "parent/child/..." walks down from the first object of the first name.
    std::vector<std::string> parts;
    for (size_t start = 0; start < ref.size();) {
        // For "door/handle", find gives 4 and the first part is "door"; the next find gives npos,
        // which min turns into the size, 11, so the rest is "handle". A trailing slash adds no
        // part.
        size_t end = std::min(ref.find('/', start), ref.size());
        parts.push_back(ref.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty()) return nullptr;
    SceneObject* o = nullptr;
    for (const auto& p : world.objects())
        if (p->name() == parts[0]) {
            o = p.get();
            break;
        }
    // Templates are tried after the world's objects, so an object hides a template of the same
    // name.
    if (!o)
        for (const auto& t : world.templates())
            if (t->name() == parts[0]) {
                o = t.get();
                break;
            }
    for (size_t i = 1; o && i < parts.size(); ++i) o = o->childByName(parts[i]);
    return o;
}

void SceneLoader::applyBehaviours(World& world) {
    // Null fields still go through describe; fields of another non-object kind skip it, and the
    // behaviour keeps its values.
    for (auto& p : pending_) {
        if (!p.fields.is_null() && !p.fields.is_object()) {
            warn(world, p.where + ": fields wants an object");
            continue;
        }
        FieldsFromJson from(
            p.fields, [&](const std::string& ref) { return resolve(world, ref); },
            [&](const std::string& line) { warn(world, p.where + ": " + line); });
        p.behaviour->describe(from);
        from.reportUnused();
    }
    pending_.clear();
}

}  // namespace engine
