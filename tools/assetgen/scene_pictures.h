#pragma once
// Which pictures each scene names anywhere in its files (materials, sprites, clip keys, behaviour fields),
// so that a scene's pictures can share a few texture pages.
#include <set>
#include <string>
#include <vector>

namespace assets {

// One set per scene of content/scenes/index.json, in index order; only names from `known` are kept.
// Empty when the index cannot be read.
std::vector<std::set<std::string>> picturesByScene(const std::string& contentDir, const std::set<std::string>& known);

}  // namespace assets
