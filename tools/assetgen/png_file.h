#pragma once
// Writes a canvas as an 8-bit RGBA PNG file.
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

// The straight-alpha rows (top first) the PNG file holds.
std::vector<uint8_t> shippedRgba(const Canvas& canvas);
bool writePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path);
bool writePng(const Canvas& canvas, const std::string& path);

}  // namespace art
