// The phone page's picture worker finishes each texture page with the asset generator's own rules: it
// hands over the canvas it drew the page's pictures on and gets the page file back.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/pictures/page_file.h"

// `canvas`: w x h straight RGBA, top row first; `cells`: per picture x, y (from the bottom), w, h, border,
// repeat. The page file, malloc'd (its length in `size`), or null when the canvas is not that page's.
extern "C" __attribute__((export_name("frog_finish_page"))) uint8_t* frog_finish_page(uint8_t* canvas, int w, int h,
                                                                                      int levels, const int32_t* cells,
                                                                                      int count, uint32_t* size) {
    if (w <= 0 || h <= 0 || count < 0) return nullptr;
    engine::pictures::PageShape shape{w, h, levels, {}};
    for (int i = 0; i < count; ++i) {
        const int32_t* c = cells + size_t(i) * 6;
        shape.cells.push_back({c[0], c[1], c[2], c[3], c[4], c[5] != 0});
    }
    std::vector<uint8_t> pixels(canvas, canvas + size_t(w) * size_t(h) * 4);
    std::vector<std::vector<uint8_t>> made;
    bool read = engine::pictures::readCanvas(pixels, shape,
                                             [&](int level, int lw, int, int, int rows, const uint8_t* rgba) {
                                                 if (size_t(level) == made.size()) made.emplace_back();
                                                 made.back().insert(made.back().end(), rgba,
                                                                    rgba + size_t(lw) * size_t(rows) * 4);
                                             });
    if (!read) return nullptr;
    std::vector<uint8_t> file = engine::pictures::encodePage(w, h, made);
    auto* out = static_cast<uint8_t*>(std::malloc(file.size()));
    if (!out) return nullptr;
    std::copy(file.begin(), file.end(), out);
    *size = uint32_t(file.size());
    return out;
}
