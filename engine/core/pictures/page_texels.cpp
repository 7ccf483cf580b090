/*
 * Turns raw RGBA texels into what a texture page holds, working on plain byte buffers.
 * finishCanvas runs the in-place steps in order: flip the rows, premultiply, then fill each cell's
 * border through copyBorder. halve makes one smaller level from the one above, and appendMipLevels
 * repeats it down to 1x1.
 */
#include "engine/core/pictures/page_texels.h"

#include <algorithm>

namespace engine::pictures {

bool premultiplyTexels(uint8_t* rgba, size_t count) {
    bool opaque = true;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* t = rgba + i * 4;
        uint8_t a = t[3];
        // Most of a page is solid or empty, where premultiplying keeps the colour or clears it: a phone
        // finishing a page feels the difference.
        if (a == 255) continue;
        opaque = false;
        if (a == 0) {
            t[0] = t[1] = t[2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) t[c] = premultiply(t[c], a);
    }
    return opaque;
}

void halve(const uint8_t* src, int w, int h, std::vector<uint8_t>& dst, int& dw, int& dh) {
    dw = std::max(1, w / 2);
    dh = std::max(1, h / 2);
    dst.resize(size_t(dw) * size_t(dh) * 4);
    // A side already at 1 is not paired, so n is 4, 2 or 1. An odd side loses its last row or
    // column: width 5 gives 2, read from columns 0 to 3.
    int sx = w > 1 ? 2 : 1, sy = h > 1 ? 2 : 1;
    unsigned n = unsigned(sx * sy);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (int j = 0; j < sy; ++j)
                    for (int i = 0; i < sx; ++i)
                        sum += src[(size_t(y * sy + j) * size_t(w) + size_t(x * sx + i)) * 4 + c];
                // Adding n / 2 rounds to nearest: a sum of 6 over four texels gives (6 + 2) / 4 =
                // 2.
                dst[(size_t(y) * size_t(dw) + size_t(x)) * 4 + c] = uint8_t((sum + n / 2) / n);
            }
}

void appendMipLevels(std::vector<std::vector<uint8_t>>& levels, int w, int h) {
    while (w > 1 || h > 1) {
        std::vector<uint8_t> next;
        // The old w and h go in by value and the new ones come back through the references, so the
        // same variables can serve as both.
        halve(levels.back().data(), w, h, next, w, h);
        levels.push_back(std::move(next));
    }
}

void copyBorder(uint8_t* page, int pageWidth, int pageHeight, const PageCell& c) {
    if (c.border <= 0 || c.w <= 0 || c.h <= 0) return;
    auto texel = [&](int x, int y) { return page + (size_t(y) * size_t(pageWidth) + size_t(x)) * 4; };
    int b = c.border;
    for (int y = -b; y < c.h + b; ++y) {
        int row = c.y + y;
        if (row < 0 || row >= pageHeight) continue;
        // The second + c.h and % bring a negative remainder into range: for height 8, row -1 takes
        // row 7 when repeating, and row 0 when clamped.
        int sy = c.repeat ? (y % c.h + c.h) % c.h : std::clamp(y, 0, c.h - 1);
        bool inside = y >= 0 && y < c.h;
        for (int x = -b; x < c.w + b; ++x) {
            if (inside && x == 0) x = c.w;  // the picture itself stays as it is
            int col = c.x + x;
            if (col < 0 || col >= pageWidth) continue;
            int sx = c.repeat ? (x % c.w + c.w) % c.w : std::clamp(x, 0, c.w - 1);
            std::copy_n(texel(c.x + sx, c.y + sy), 4, texel(col, row));
        }
    }
}

void finishCanvas(uint8_t* rgba, int width, int height, const std::vector<PageCell>& cells) {
    size_t stride = size_t(width) * 4;
    // Cells count y from the bottom, so the rows must be flipped before any border is copied. The
    // middle row of an odd height stays put.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba + size_t(top) * stride, rgba + size_t(top + 1) * stride, rgba + size_t(bottom) * stride);
    premultiplyTexels(rgba, size_t(width) * size_t(height));
    // The list comes from outside: a picture that is not wholly on the page gets no border.
    for (const PageCell& c : cells)
        if (c.x >= 0 && c.y >= 0 && c.w > 0 && c.h > 0 && c.w <= width - c.x && c.h <= height - c.y && c.border >= 0 &&
            c.border <= kMaxBorder)
            copyBorder(rgba, width, height, c);
}

}  // namespace engine::pictures
