#pragma once
// The pond and the water over it are opaque repeating pictures drawn magnified across the whole screen,
// so the ground's shader filters two of them at every pixel. Each gets a copy at twice its size whose
// texels are what filtering the picture reads there; read from its nearest texel, that copy shows the
// same to the eye, and a software renderer reads one texel where filtering reads four.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/pictures/page_picture.h"

namespace engine {

// More copies than this in a scene are not made; the game's scenes have two at most.
constexpr int kSharpCopies = 3;

// `rgba`: w x h premultiplied texels, rows `stride` texels apart, repeating past its edges. The copy is
// 2w x 2h, rows in the same order.
std::vector<uint8_t> doubledRepeating(const uint8_t* rgba, int w, int h, int stride);

// Whether a picture on a page gets a copy: opaque, repeating, on a page without mipmaps (so never drawn
// smaller than itself), and big enough for it to matter.
bool wantsSharpCopy(const PagePicture& picture, int widthTexels, int heightTexels);

}  // namespace engine
