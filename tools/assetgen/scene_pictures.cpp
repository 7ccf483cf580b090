/*
 * Finds which known picture names occur in the JSON files of each scene, and reads the lists of
 * picture sizes per scene. Both results keep the order of their "scenes" array, so an entry's
 * position identifies its scene. Missing or malformed files lead to empty results instead of
 * exceptions.
 */
#include "scene_pictures.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace assets {

namespace {

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Exceptions are switched off, so a missing file, read as empty text, and broken JSON both end
    // up as null, which callers reject by checking the type.
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    return j.is_discarded() ? nlohmann::json() : j;
}

void collectStrings(const nlohmann::json& j, const std::set<std::string>& known, int file, ScenePictures& out) {
    if (j.is_string()) {
        if (known.count(j.get<std::string>())) out.emplace(j.get<std::string>(), file);
    } else if (j.is_array() || j.is_object()) {
        // For objects this visits the values, not the keys, so a picture named only as a key isn't
        // found.
        for (const auto& v : j) collectStrings(v, known, file, out);
    }
}

// Included files count as part of the scene; the depth limit stops an include loop.
void collectFile(const std::string& dir, const std::string& file, const std::set<std::string>& known,
                 ScenePictures& out, int& files, int depth) {
    if (depth > 8 || file.find("..") != std::string::npos) return;
    nlohmann::json doc = readJson(dir + "/" + file);
    if (!doc.is_object()) return;
    if (auto inc = doc.find("include"); inc != doc.end() && inc->is_array())
        for (const auto& f : *inc)
            if (f.is_string()) collectFile(dir, f.get<std::string>(), known, out, files, depth + 1);
    // Numbered after its includes: a scene including a and b gives a 0, b 1 and itself 2.
    // Unreadable files use up no number.
    collectStrings(doc, known, files++, out);
}

}  // namespace

std::vector<ScenePictures> picturesByScene(const std::string& contentDir, const std::set<std::string>& known) {
    std::string dir = contentDir + "/scenes";
    nlohmann::json index = readJson(dir + "/index.json");
    std::vector<ScenePictures> out;
    if (!index.is_object() || !index.contains("scenes") || !index["scenes"].is_array()) return out;
    for (const auto& f : index["scenes"]) {
        // Added before the entry is checked, so a bad one leaves an empty result and later scenes
        // keep their positions.
        out.emplace_back();
        int files = 0;
        if (f.is_string()) collectFile(dir, f.get<std::string>(), known, out.back(), files, 0);
    }
    return out;
}

std::vector<SceneSizes> pictureSizes(const std::string& contentDir) {
    nlohmann::json doc = readJson(contentDir + "/picture_sizes.json");
    std::vector<SceneSizes> out;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) return out;
    for (const auto& s : doc["scenes"]) {
        out.emplace_back();
        if (!s.is_object()) continue;
        // Runs the same reading code for both lists, pairing each key with the set it fills.
        for (auto [key, into] : {std::pair{"flat", &out.back().flat}, std::pair{"half", &out.back().half}})
            if (auto list = s.find(key); list != s.end() && list->is_array())
                for (const auto& name : *list)
                    if (name.is_string()) into->insert(name.get<std::string>());
    }
    return out;
}

}  // namespace assets
