/*
 * Checks page files and hands their levels to a callback, largest first. readPageFile walks bytes
 * that are already finished, in strips, while readCanvas first finishes raw canvas bytes in place
 * and halves its way down when canvasLevels asks for more than level 0. A file is accepted only
 * when its size equals what pageFileBytes works out from the listed sides and the header's level
 * count.
 */
#include "engine/core/pictures/page_file.h"

#include <algorithm>
#include <string_view>

namespace engine::pictures {

namespace {

// Strips of about this many bytes, so that a large level never has to be resident whole beside its upload.
constexpr size_t kStripBytes = size_t(1) << 21;

// Each byte is widened before its shift, because one promoted to plain int could reach the sign
// bit at << 24.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

int fullMipChain(int w, int h) {
    // 8x2 goes to 4x1, 2x1 and 1x1, so four levels; a side that reaches 1 stays there.
    int n = 1;
    while (w > 1 || h > 1) w = std::max(1, w / 2), h = std::max(1, h / 2), ++n;
    return n;
}

size_t pageFileBytes(int width, int height, int levels) {
    size_t bytes = kPageHeaderBytes;
    // 4x2 with three levels takes 20 + 32 + 8 + 4 = 64 bytes.
    for (int l = 0, w = width, h = height; l < levels; ++l, w = std::max(1, w / 2), h = std::max(1, h / 2))
        bytes += size_t(w) * size_t(h) * 4;
    return bytes;
}

void writePageHeader(uint8_t* out, int width, int height, int levels) {
    std::vector<uint8_t> head{'F', 'P', 'M', 'A'};
    for (uint32_t v : {1u, uint32_t(width), uint32_t(height), uint32_t(levels)}) put32(head, v);
    std::copy(head.begin(), head.end(), out);
}

std::vector<uint8_t> encodePage(int width, int height, const std::vector<std::vector<uint8_t>>& levels) {
    std::vector<uint8_t> out(kPageHeaderBytes);
    writePageHeader(out.data(), width, height, int(levels.size()));
    for (const auto& level : levels) out.insert(out.end(), level.begin(), level.end());
    return out;
}

int pageFileLevels(const uint8_t* head, size_t size, const PageShape& shape) {
    if (shape.width <= 0 || shape.height <= 0 || size < kPageHeaderBytes) return 0;
    uint32_t levels = le32(head + 16);
    if (std::string_view(reinterpret_cast<const char*>(head), 4) != "FPMA" || le32(head + 4) != 1 ||
        le32(head + 8) != uint32_t(shape.width) || le32(head + 12) != uint32_t(shape.height) ||
        (levels != uint32_t(shape.levels) && levels != 1))
        return 0;
    // By now the count is the listed one or 1, so a wild number in the header never drives the
    // size loop.
    return size == pageFileBytes(shape.width, shape.height, int(levels)) ? int(levels) : 0;
}

bool readPageFile(const uint8_t* head, size_t size, const PageShape& shape, const LevelSink& each,
                  const DoneWith& done) {
    // The whole size first: nothing is handed on from a file that turns out short or long.
    int levels = pageFileLevels(head, size, shape);
    if (levels == 0) return false;
    const uint8_t* at = head + kPageHeaderBytes;
    for (int l = 0, w = shape.width, h = shape.height; l < levels; ++l) {
        // Whole rows only: a level 2048 wide goes out 256 rows at a time, and a row longer than a
        // strip still goes alone.
        int strip = std::max(1, int(kStripBytes / (size_t(w) * 4)));
        for (int row = 0; row < h; row += strip) {
            int rows = std::min(strip, h - row);
            size_t bytes = size_t(w) * size_t(rows) * 4;
            each(l, w, h, row, rows, at);
            if (done) done(size_t(at - head), bytes);
            at += bytes;
        }
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return true;
}

bool isCanvas(size_t size, const PageShape& shape) {
    return shape.width > 0 && shape.height > 0 && size == size_t(shape.width) * size_t(shape.height) * 4;
}

int canvasLevels(const PageShape& shape) {
    if (shape.levels <= 1 || (powerOfTwo(shape.width) && powerOfTwo(shape.height))) return 1;
    return fullMipChain(shape.width, shape.height);
}

bool readCanvas(uint8_t* canvas, size_t size, const PageShape& shape, const LevelSink& each) {
    if (!isCanvas(size, shape)) return false;
    // Changes the caller's canvas, so it may run once per canvas: a second pass would flip the
    // rows back and premultiply again.
    finishCanvas(canvas, shape.width, shape.height, shape.cells);
    each(0, shape.width, shape.height, 0, shape.height, canvas);
    if (canvasLevels(shape) == 1) return true;
    std::vector<uint8_t> level, next;
    const uint8_t* above = canvas;
    for (int l = 1, w = shape.width, h = shape.height; w > 1 || h > 1; ++l) {
        int nw = 0, nh = 0;
        halve(above, w, h, next, nw, nh);
        each(l, nw, nh, 0, nh, next.data());
        // The new level becomes the next source, and swapping keeps halve from writing over what
        // it reads. Both buffers are reused, so the sink must be done with the texels when it
        // returns.
        level.swap(next);
        above = level.data();
        w = nw;
        h = nh;
    }
    return true;
}

}  // namespace engine::pictures
