#pragma once
// Which pictures each scene names anywhere in its files (materials, sprites, clip keys, behaviour fields),
// so that a scene's pictures can share a few texture pages.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace assets {

// Per scene of content/scenes/index.json, in index order: each picture from `known` that the scene names,
// with the number of the first of its files (in include order) that names it, since what one file holds
// tends to be drawn together. Empty when the index cannot be read.
using ScenePictures = std::map<std::string, int>;
std::vector<ScenePictures> picturesByScene(const std::string& contentDir, const std::set<std::string>& known);

// What content/picture_sizes.json says each scene's drawing allows (tools/picture_scales measures it):
// pictures never drawn smaller than themselves need no mipmaps, pictures always drawn at half size or
// less can be kept at half size. Per scene index; empty when the list is missing or unreadable, and then
// every picture keeps its size and mipmaps.
struct SceneSizes {
    std::set<std::string> flat, half;
};
std::vector<SceneSizes> pictureSizes(const std::string& contentDir);

}  // namespace assets
