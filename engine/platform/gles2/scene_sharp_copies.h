#pragma once
// Which of a scene's pictures get a sharp copy (engine/core/pictures/sharp_copy.h) and the copies'
// texels, made from the scene's page files. Does not touch the GPU, so it can run beside an upload.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/gles2/picture_pages.h"

namespace engine {

// The scene's pictures that get a copy, by name, at most kSharpCopies, among those on the pages the
// renderer binds (the first kPageSlots).
std::vector<std::string> sharpCopiesWanted(const PictureBook& book, int scene);

struct SharpTexels {
    int width = 0, height = 0;
    std::vector<uint8_t> texels;  // none when the picture's page did not read
};

// Each named picture's copy, each page file read once.
std::vector<SharpTexels> doubleSharpCopies(const PictureBook& book, int scene, const std::vector<std::string>& names);

}  // namespace engine
