#include "engine/core/pictures/sharp_copy.h"

namespace engine {

namespace {

// One row at twice its width, 4 times the value: texel 2i lies a quarter texel before texel i of the
// picture, 2i+1 a quarter after, so each is 3/4 of it and 1/4 of its neighbour.
void doubleRow(const uint8_t* row, int w, uint16_t* out) {
    for (int x = 0; x < w; ++x) {
        const uint8_t* here = row + x * 4;
        const uint8_t* before = row + (x > 0 ? x - 1 : w - 1) * 4;
        const uint8_t* after = row + (x + 1 < w ? x + 1 : 0) * 4;
        for (int c = 0; c < 4; ++c) {
            out[(2 * x) * 4 + c] = static_cast<uint16_t>(3 * here[c] + before[c]);
            out[(2 * x + 1) * 4 + c] = static_cast<uint16_t>(3 * here[c] + after[c]);
        }
    }
}

}  // namespace

std::vector<uint8_t> doubledRepeating(const uint8_t* rgba, int w, int h, int stride) {
    if (w <= 0 || h <= 0) return {};
    const size_t rowSize = static_cast<size_t>(w) * 8;  // values in a doubled row
    // The doubled rows below, at and above the one being finished, kept as they roll up.
    std::vector<uint16_t> rows(rowSize * 3);
    uint16_t *below = rows.data(), *here = below + rowSize, *above = here + rowSize;
    auto source = [&](int y) { return rgba + static_cast<size_t>(y) * stride * 4; };
    doubleRow(source(h - 1), w, below);
    doubleRow(source(0), w, here);
    std::vector<uint8_t> out(rowSize * 2 * h);
    for (int y = 0; y < h; ++y) {
        doubleRow(source(y + 1 < h ? y + 1 : 0), w, above);
        uint8_t* low = &out[(2 * y) * rowSize];
        uint8_t* high = low + rowSize;
        // Then up the same way, and back to bytes.
        for (size_t i = 0; i < rowSize; ++i) {
            low[i] = static_cast<uint8_t>((3 * here[i] + below[i] + 8) / 16);
            high[i] = static_cast<uint8_t>((3 * here[i] + above[i] + 8) / 16);
        }
        uint16_t* spare = below;
        below = here;
        here = above;
        above = spare;
    }
    return out;
}

bool wantsSharpCopy(const PagePicture& picture, int widthTexels, int heightTexels) {
    // Past 2048 a side, the copy would pass what some GLs take.
    return picture.opaque && picture.repeat && !picture.mipmapped && widthTexels >= 64 && heightTexels >= 64 &&
           widthTexels <= 2048 && heightTexels <= 2048;
}

}  // namespace engine
