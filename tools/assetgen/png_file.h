#pragma once
// Writes a canvas as an 8-bit RGBA PNG file.
#include <string>

#include "canvas.h"

namespace art {

bool writePng(const Canvas& canvas, const std::string& path);

}  // namespace art
