// The phone page's picture worker finishes each texture page with the asset generator's own rules: it
// hands over the canvas it drew the page's pictures on and gets the page file back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/core/pictures/page_file.h"

// `canvas`: w x h straight RGBA, top row first; `cells`: per picture x, y (from the bottom), w, h, border,
// repeat. The page file, malloc'd (its length in `size`), or null when the canvas is not that page's.
extern "C" __attribute__((export_name("frog_finish_page"))) uint8_t* frog_finish_page(uint8_t* canvas, int w, int h,
                                                                                      int levels, const int32_t* cells,
                                                                                      int count, uint32_t* size) {
    if (!canvas || w <= 0 || h <= 0 || count < 0) return nullptr;
    engine::pictures::PageShape shape{w, h, levels, {}};
    for (int i = 0; i < count; ++i) {
        const int32_t* c = cells + size_t(i) * 6;
        shape.cells.push_back({c[0], c[1], c[2], c[3], c[4], c[5] != 0});
    }
    // Finished in place and written straight into the file: a large page is held twice at most.
    int made = engine::pictures::canvasLevels(shape);
    size_t bytes = engine::pictures::pageFileBytes(w, h, made);
    auto* out = static_cast<uint8_t*>(std::malloc(bytes));
    if (!out) return nullptr;
    engine::pictures::writePageHeader(out, w, h, made);
    size_t at = engine::pictures::kPageHeaderBytes;
    bool read = engine::pictures::readCanvas(canvas, size_t(w) * size_t(h) * 4, shape,
                                             [&](int, int lw, int, int, int rows, const uint8_t* rgba) {
                                                 size_t n = size_t(lw) * size_t(rows) * 4;
                                                 std::copy_n(rgba, n, out + at);
                                                 at += n;
                                             });
    if (!read || at != bytes) {
        std::free(out);
        return nullptr;
    }
    *size = uint32_t(bytes);
    return out;
}
