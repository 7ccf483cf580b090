#pragma once
// Texture pages: each scene's pictures packed together, premultiplied and with their mipmap levels made
// here, so the game only reads and uploads them and draws a scene's pictures in a few batches.
#include <cstdint>
#include <string>
#include <vector>

#include "scene_pictures.h"

namespace assets {

// A picture as its PNG holds it: straight-alpha rows, top first.
struct ShippedPicture {
    std::string name;
    int width = 0, height = 0;
    bool repeat = false;
    std::vector<uint8_t> rgba;
    bool premultiplied = false;  // already, as a picture made smaller here is
};

struct Placement {
    std::string name;
    int page = 0;
    int x = 0, y = 0, w = 0, h = 0;  // texels; y from the page's bottom row, as the game samples it
    int border = 0;                  // texels of copied edge around it, for a page built elsewhere (the browser)
    bool repeat = false;
    bool opaque = false;
};

struct Page {
    std::string file;
    int width = 0, height = 0;
    bool mipmapped = false;
    // Premultiplied RGBA, bottom row first; level 0, then each smaller level.
    std::vector<std::vector<uint8_t>> levels;
};

struct PageSet {
    std::vector<Page> pages;
    std::vector<std::vector<Placement>> scenes;  // per scene index
};

// Pictures that do not tile share mipmapped pages; those that tile share pages without mipmaps. Each picture has a border copied from its edge (or its opposite edge, when it repeats), so
// filtering past an edge finds what it found with a texture of its own.
// Pictures named by the same scene file are packed next to one another, so that when a scene needs a
// second page, what is drawn together still shares one.
// `sizes` (per scene, may be shorter than `byScene`): pictures that go on a page without mipmaps, and
// pictures kept at half size, which is their first mipmap level.
PageSet packPages(const std::vector<ShippedPicture>& pictures, const std::vector<ScenePictures>& byScene,
                  const std::vector<SceneSizes>& sizes = {});

// The page files and atlas.json that lists them.
bool writePages(const PageSet& set, const std::string& dir, std::string* error);
std::string pageListJson(const PageSet& set);

// The game's page file (engine/core/pictures/page_file.h).
std::vector<uint8_t> encodePage(const Page& page);

}  // namespace assets
