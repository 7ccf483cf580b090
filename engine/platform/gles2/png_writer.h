#pragma once
// Writes a screenshot (RGBA rows, top first) as a PNG file.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
