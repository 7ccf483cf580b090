#pragma once
// Where a picture on its page shows anything and where it hides everything under it: the desktop renderer
// draws a picture only over the part that shows something (elsewhere it would leave every pixel as it was),
// and leaves out the ground under its solid middle. Worked out from the page's largest level, cell by cell; a
// cell counts the texels filtering reads around it too, so the pixels are the same either way as long as the
// largest level is the one read. Does not touch the GPU.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/gles2/picture_pages.h"

namespace engine {

// A rectangle of a picture in its own coordinates: [0, 1] each way, v up.
struct CoverPart {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool solid = false;  // every texel filtering reads there is fully opaque
};

// At most nine parts: the largest solid rectangle (or, when there is none worth having, the largest clear
// one left out) and the eight rectangles around it, within what shows, those that show anything.
struct PictureCover {
    std::vector<CoverPart> parts;  // none: nothing of it shows
};

using SceneCovers = std::unordered_map<std::string, PictureCover>;

// Collects one picture's texels, its rectangle and the ring of texels around it that filtering reads, into
// cells, then works out its cover.
class CoverGrid {
public:
    // The picture's size in texels.
    CoverGrid(int width, int height);
    // x from -1 to width, y from -1 to height (rows from the bottom).
    void texel(int x, int y, uint8_t alpha);
    PictureCover cover() const;
    int columns() const { return nx_; }
    int rows() const { return ny_; }

private:
    int w_, h_, cw_, ch_, nx_, ny_;
    std::vector<uint8_t> shows_, hides_;  // per cell: some texel not clear; every texel opaque (until not)
};

// Every scene's covers, each page's largest level read once from its file, a strip at a time. Pictures that
// repeat, and those whose page does not read, have none.
std::vector<SceneCovers> findCovers(const PictureBook& book);

}  // namespace engine
