#pragma once
// The rules every texture page's texels follow, wherever a page is made (the asset generator, the
// browser's canvas) or a picture uploaded (the renderer): colours premultiplied with one rounding,
// each picture inside a border copied from its edge, and mipmap levels each the rounded 2x2 mean of
// the one above. Touches no file and no GPU.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::pictures {

// c * a / 255, rounded to nearest. (x + 1 + x / 256) / 256 is x / 255 for every x up to 65535, without
// the division a size-optimised web build would keep.
inline uint8_t premultiply(uint8_t c, uint8_t a) {
    unsigned x = unsigned(c) * a + 127;
    return static_cast<uint8_t>((x + 1 + (x >> 8)) >> 8);
}

// Premultiplies `count` straight RGBA texels in place; true when every one is fully opaque.
bool premultiplyTexels(uint8_t* rgba, size_t count);

// The next smaller level of w x h RGBA texels, max(1, w / 2) x max(1, h / 2): each texel the rounded mean
// of up to 2x2 above it.
void halve(const uint8_t* src, int w, int h, std::vector<uint8_t>& dst, int& dw, int& dh);

// `levels` holds level 0 (w x h); appends every smaller level down to 1x1.
void appendMipLevels(std::vector<std::vector<uint8_t>>& levels, int w, int h);

// Wider borders than this are not made (the asset generator's are 8 at most).
constexpr int kMaxBorder = 64;

// A picture's place on a page: texels, y from the page's bottom row, as the game samples it.
struct PageCell {
    int x = 0, y = 0, w = 0, h = 0;
    int border = 0;  // texels of copied edge around it
    bool repeat = false;
};

// Fills the cell's border on a page (rows bottom first) from the picture's own texels there: the opposite
// edge of a repeating picture, else its own edge, so that filtering past an edge finds what it found with a
// texture of its own. What would fall off the page is left out.
void copyBorder(uint8_t* page, int pageWidth, int pageHeight, const PageCell& cell);

// A page as a canvas holds it (straight RGBA, top row first, each picture drawn in its cell, no borders)
// made into level 0 of the page file, in place: bottom row first, premultiplied, every border filled.
// Cells not wholly on the page are passed over.
void finishCanvas(uint8_t* rgba, int width, int height, const std::vector<PageCell>& cells);

}  // namespace engine::pictures
