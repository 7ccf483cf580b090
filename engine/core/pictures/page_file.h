#pragma once
// The texture page file: "FPMA", version 1, width, height, level count (little-endian 32-bit), then each
// level's premultiplied RGBA, bottom row first, each level half the one before. The asset generator
// writes it; the renderer reads it. The phone page lays a page's pictures out on a canvas instead, which
// its picture worker finishes into the same file with readCanvas (app/web/pages_worker.cpp). Touches no
// file: the bytes are handed in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/pictures/page_texels.h"

namespace engine::pictures {

constexpr size_t kPageHeaderBytes = 20;

// Levels down to 1x1, each half the one before, as GLES2 wants a complete chain.
int fullMipChain(int width, int height);

std::vector<uint8_t> encodePage(int width, int height, const std::vector<std::vector<uint8_t>>& levels);
// The same in place: the header at `out`, for a file of pageFileBytes(width, height, levels) bytes whose
// levels follow it.
void writePageHeader(uint8_t* out, int width, int height, int levels);
// The bytes a page file of that size holds with its first `levels` levels.
size_t pageFileBytes(int width, int height, int levels);

// What the page list says a page is; the file must agree.
struct PageShape {
    int width = 0, height = 0, levels = 0;
    std::vector<PageCell> cells;  // the pictures on it, for a canvas to be finished
};

// Handed each level in strips of rows (bottom first, each level in order): level, its size, the strip's
// first row and row count, and the texels.
using LevelSink = std::function<void(int level, int width, int height, int firstRow, int rows, const uint8_t* rgba)>;
// Told when a strip has been handed on, so that a mapped file can let it go.
using DoneWith = std::function<void(size_t offset, size_t bytes)>;

// How many levels a page file of `size` bytes starting with `head` (kPageHeaderBytes of it) holds: the
// listed chain, or 1 (level 0 alone); 0 when its header or its size does not agree with `shape`.
int pageFileLevels(const uint8_t* head, size_t size, const PageShape& shape);

// A page file's levels, checked whole against `shape` before anything is handed on; false when it does not
// agree. A mipmapped page's file may hold level 0 alone: only that level is given, and the GPU makes the
// others.
bool readPageFile(const uint8_t* bytes, size_t size, const PageShape& shape, const LevelSink& each,
                  const DoneWith& done = {});

// Whether `size` bytes are the page's canvas (width x height x 4 bytes, no header).
bool isCanvas(size_t size, const PageShape& shape);
// How many levels readCanvas hands on: level 0 alone for a mipmapped page of power-of-two sides (the GPU
// makes the others), every level for one of other sides (WebGL 1 makes none).
int canvasLevels(const PageShape& shape);
// A canvas of the page, finished in place, handed on as its levels.
bool readCanvas(uint8_t* canvas, size_t size, const PageShape& shape, const LevelSink& each);

}  // namespace engine::pictures
