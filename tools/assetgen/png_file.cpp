/*
 * Turns a canvas into 8-bit RGBA, spreads edge colours into the transparent pixels around them and
 * hands the result to stb for writing. With ASSETGEN_USE_ZLIB defined, stb compresses through zlib
 * instead of its own code.
 */
#include "png_file.h"

#include <cstdint>
#include <vector>

#ifdef ASSETGEN_USE_ZLIB
#include <zlib.h>

namespace {
// zlib squeezes the pictures noticeably smaller than stb's own compressor.
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int) {
    uLongf size = compressBound(uLong(length));
    auto* out = static_cast<unsigned char*>(malloc(size));
    // `size` goes in as the buffer's capacity and comes back as the length used. A null result
    // makes stb give up, so `writePng` returns false.
    if (!out || compress2(out, &size, data, uLong(length), 9) != Z_OK) {
        free(out);
        return nullptr;
    }
    *outLength = int(size);
    // stb releases this buffer with free(), so it has to come from malloc.
    return out;
}
}  // namespace
// Must be defined before the stb implementation is included below, or stb uses its built-in
// compressor.
#define STBIW_ZLIB_COMPRESS zlibCompress
#endif

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace art {

namespace {

// Transparent pixels borrow the colour of their visible neighbours, so that filtering
// in the game never pulls a dark fringe in around the edges.
void bleedColour(std::vector<uint8_t>& rgba, int w, int h, int passes) {
    std::vector<uint8_t> filled(size_t(w) * h);
    for (size_t i = 0; i < filled.size(); ++i) filled[i] = rgba[i * 4 + 3] > 0;
    for (int pass = 0; pass < passes; ++pass) {
        // Reads come from the old arrays and writes go to the copies, so a pass spreads colour by
        // exactly one pixel. Writing in place would smear it along the scan direction. Alpha stays
        // 0.
        std::vector<uint8_t> next = filled;
        std::vector<uint8_t> out = rgba;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                size_t i = size_t(y) * w + x;
                if (filled[i]) continue;
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        size_t j = size_t(ny) * w + nx;
                        if (!filled[j]) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += rgba[j * 4 + c];
                        ++n;
                    }
                }
                if (!n) continue;
                for (int c = 0; c < 3; ++c) out[i * 4 + c] = uint8_t(sum[c] / n);
                next[i] = 1;
            }
        }
        rgba.swap(out);
        filled.swap(next);
    }
}

}  // namespace

std::vector<uint8_t> shippedRgba(const Canvas& canvas) {
    std::vector<uint8_t> rgba = canvas.rgba8();
    bleedColour(rgba, canvas.width(), canvas.height(), 2);
    return rgba;
}

// Writes the pixels as given; only the canvas overload does the colour bleeding first.
bool writePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

bool writePng(const Canvas& canvas, const std::string& path) {
    return writePng(shippedRgba(canvas), canvas.width(), canvas.height(), path);
}

}  // namespace art
