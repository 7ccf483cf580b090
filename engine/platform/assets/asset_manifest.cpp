/*
 * Builds the manifest from the first assets.json that holds a JSON object, trying the content
 * directory first. An unreadable or malformed file becomes null, so load moves on to the next
 * directory and sets error_ only when both fail. Entries without a string name are skipped
 * silently, and tryTexture searches those kept.
 */
#include "engine/platform/assets/asset_manifest.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Read through the C library: file streams would bring iostreams and locales into the phone build.
nlohmann::json readJson(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return nlohmann::json();
    // With exceptions off, malformed text gives a discarded value, returned as null below.
    auto j = nlohmann::json::parse(in, nullptr, false);
    std::fclose(in);
    return j.is_discarded() ? nlohmann::json() : j;
}
}  // namespace

AssetManifest AssetManifest::load(const std::string& assetDir, const std::string& contentDir) {
    AssetManifest m;
    m.assetDir_ = assetDir;
    nlohmann::json doc;
    for (const std::string& path : {contentDir + "/assets.json", assetDir + "/assets.json"}) {
        doc = readJson(path);
        if (doc.is_object()) break;
    }
    if (!doc.is_object()) {
        m.error_ = "no asset manifest in " + contentDir + " or " + assetDir;
        return m;
    }
    if (auto t = doc.find("textures"); t != doc.end() && t->is_array())
        for (const auto& e : *t) {
            // The null default makes a missing name fail the string test too.
            if (!e.is_object() || !e.value("name", nlohmann::json()).is_string()) continue;
            TextureEntry te;
            te.name = e.value("name", std::string{});
            // Without "file", a texture "leaf" in "assets" gets the path "assets/leaf.png".
            te.path = assetDir + "/" + e.value("file", te.name + ".png");
            te.width = e.value("width", 0);
            te.height = e.value("height", 0);
            te.repeat = e.value("repeat", false);
            m.textures_.push_back(std::move(te));
        }
    if (auto s = doc.find("sounds"); s != doc.end() && s->is_array())
        for (const auto& e : *s) {
            if (!e.is_object() || !e.value("name", nlohmann::json()).is_string()) continue;
            SoundEntry se;
            se.name = e.value("name", std::string{});
            se.path = assetDir + "/" + e.value("file", se.name + ".wav");
            se.seconds = e.value("seconds", 0.0f);
            m.sounds_.push_back(std::move(se));
        }
    return m;
}

const TextureEntry* AssetManifest::tryTexture(const std::string& name) const {
    // The first of duplicate names wins; the pointer is into textures_, so it must not outlive
    // this manifest.
    for (const auto& t : textures_)
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace engine
