/*
 * Defines the colour type and its mixing helpers, which work on plain 0 to 1 channels and leave
 * premultiplying to the code that paints.
 */
#pragma once
// Straight-alpha colours and the few ways the pictures mix them.
#include <cstdint>

#include "geometry.h"

namespace art {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

// Takes 0xRRGGBB: 0xff8000 gives r = 1, g = 128 / 255 = 0.502, b = 0.
inline Color hex(uint32_t rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}
inline Color mix(Color a, Color b, float t) {
    return {mixf(a.r, b.r, t), mixf(a.g, b.g, t), mixf(a.b, b.b, t), mixf(a.a, b.a, t)};
}
inline Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
// Scales the alpha the colour already has, where `withAlpha` replaces it.
inline Color fade(Color c, float k) { return {c.r, c.g, c.b, c.a * k}; }
inline Color darker(Color c, float t) { return mix(c, {0, 0, 0, c.a}, t); }
inline Color lighter(Color c, float t) { return mix(c, {1, 1, 1, c.a}, t); }

inline const Color white{1, 1, 1, 1};
inline const Color black{0, 0, 0, 1};
inline const Color clear{0, 0, 0, 0};

}  // namespace art
