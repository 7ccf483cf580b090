#pragma once
// How large each scene draws its pictures on the reference 1080x1920 screen, measured over the plays the
// screenshots show (title, ranking board, bonus game, a long round and its end panels, the demo), and what
// that allows the asset generator: no mipmaps for a picture never drawn smaller than itself, half the
// texels for one always drawn at half its size or less. Does not measure states those plays never reach;
// pictures seen in none keep their full size and mipmaps.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {
class AssetManifest;
}

namespace scales {

// Texels of the picture per screen pixel, along the axis that shrinks it most, over every frame drawn.
struct Range {
    double least = 0, most = 0;
};
using SceneScales = std::map<std::string, Range>;

// Per scene index. `assetDir` holds the texture pages, so that each frame is planned as the game draws it.
std::vector<SceneScales> measure(const engine::AssetManifest& pictures, const std::string& assetDir);

// The pictures the scene draws in its first `frames` frames at 60 fps with no input: what the phone's
// page sends first, so that the scene can be drawn before the rest of its pictures arrive.
std::set<std::string> shownFirst(const engine::AssetManifest& pictures, const std::string& assetDir, int scene,
                                 long long frames);

struct SceneSizes {
    std::set<std::string> flat;  // never drawn smaller than itself
    std::set<std::string> half;  // always drawn at half its size or less
};
std::vector<SceneSizes> decide(const std::vector<SceneScales>& scenes, const engine::AssetManifest& pictures);

// The list the asset generator reads: {"scenes": [{"flat": [...], "half": [...]}, ...]}.
std::string sizesJson(const std::vector<SceneSizes>& scenes);

}  // namespace scales
