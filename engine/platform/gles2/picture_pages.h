#pragma once
// The texture pages the asset generator packs each scene's pictures into (atlas.json beside the pictures):
// where each picture lies, and each page's premultiplied levels ready to upload. Does not touch the GPU.
// The files come from outside the program: anything that does not add up is left out, and its pictures
// are then loaded one by one as before.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/pictures/page_file.h"
#include "engine/core/pictures/page_picture.h"

namespace engine {

struct PageFile {
    std::string path;
    int width = 0, height = 0, levels = 0;
};

struct PageLevels {
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> levels;  // RGBA, bottom row first; each level half the one before
};

class PictureBook {
public:
    PictureBook() = default;
    // Reads <assetDir>/atlas.json; an unreadable list leaves the book empty.
    static PictureBook load(const std::string& assetDir);
    static PictureBook parse(const std::string& assetDir, const std::string& json);

    const std::vector<PageFile>& pages() const { return pages_; }
    // Null when the scene has no page for that picture.
    const PagePicture* find(int scene, const std::string& name) const;
    // The pages a scene draws from, in index order.
    std::vector<int> scenePages(int scene) const;
    TexelRect texelRect(const PagePicture& picture) const;
    size_t sceneCount() const { return scenes_.size(); }
    // A scene's pictures by name; none for a scene the list does not hold.
    const std::unordered_map<std::string, PagePicture>& scenePictures(int scene) const;
    // Null when the file is missing, short, or not the size the list says.
    static std::optional<PageLevels> readPage(const PageFile& page);
    // The same, straight from the file a strip of rows at a time (bottom first, each level in order), so
    // that a page never sits in memory whole beside its upload; false (and nothing given) when the file
    // is not what the list says (page_file.h). A mipmapped page's file may hold level 0 alone: only that
    // level is given, and the GPU makes the others.
    using LevelSink = pictures::LevelSink;
    static bool readPage(const PageFile& page, const LevelSink& each);

private:
    std::vector<PageFile> pages_;
    std::vector<std::unordered_map<std::string, PagePicture>> scenes_;
};

}  // namespace engine
