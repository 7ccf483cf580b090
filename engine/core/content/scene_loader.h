#pragma once
// Builds scenes from the JSON content files: objects, templates, parts and editor values.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/behaviour/registry.h"
#include "engine/core/content/field_json.h"
#include "engine/core/scene/world.h"

namespace engine {

class SceneLoader {
public:
    // contentDir holds scenes/index.json, which lists the scene files by index.
    SceneLoader(std::string contentDir, const Registry& registry);
    bool build(World& world, int index);
    // Builds from an already parsed scene document (fixtures in tests).
    bool buildFrom(World& world, const nlohmann::json& scene);
    int sceneCount() const { return static_cast<int>(sceneFiles_.size()); }
    // Reads each scene's files once and builds every later load from that copy: a replayer builds the
    // same scenes thousands of times, and the files do not change under it.
    void keepDocuments() { keepDocuments_ = true; }
    // Names the content the scenes are built from: a hash over the bytes of the scene index and of every
    // file a scene reads (includes too), with their names, in the order they are read, and `rules` (what
    // the game's code adds). The same files give the same name on every platform; any change to one of
    // them, or to `rules`, gives another. Reads the files each call.
    std::string contentIdentity(std::string_view rules) const;

private:
    nlohmann::json readJson(const std::string& path);
    bool loadDocument(const std::string& file, nlohmann::json& objects, nlohmann::json& templates,
                      nlohmann::json& materials, int depth);
    // Every content value goes through read: a wrong value is logged with file, object and key and skipped.
    void read(World& world, const nlohmann::json& values, const std::string& where,
              const std::function<void(FieldsFromJson&)>& describe);
    void buildObject(World& world, const nlohmann::json& desc, SceneObject* parent, bool isTemplate,
                     const std::string& file);
    void applyParts(World& world, SceneObject& o, const nlohmann::json& desc, const std::string& where);
    void applyAnimation(World& world, Animation& a, const nlohmann::json& j, const std::string& where);
    void applyBehaviours(World& world);
    SceneObject* resolve(World& world, const std::string& ref) const;
    void warn(World& world, const std::string& line);

    std::string contentDir_;
    const Registry& registry_;
    std::vector<std::string> sceneFiles_;
    std::map<std::string, std::shared_ptr<Material>> materials_;
    struct PendingFields {
        Behaviour* behaviour;
        nlohmann::json fields;
        std::string where;
    };
    std::vector<PendingFields> pending_;
    std::vector<std::string> fileWarnings_;  // problems met while reading files, logged once the world is at hand
    struct ReadScene {
        bool read = false;
        nlohmann::json scene;
        std::vector<std::string> warnings;
    };
    bool keepDocuments_ = false;
    std::map<int, ReadScene> kept_;
};

}  // namespace engine
