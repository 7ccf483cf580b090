/*
 * Gives the drawing code small value types and inline functions for placing points by angle and
 * radius, blending numbers and combining boxes. Every function returns a new value and shares no
 * state. Angles are in radians, and with y counted downwards a positive angle turns clockwise on
 * screen.
 */
#pragma once
// Small 2D vector and box maths shared by the picture code.
#include <algorithm>
#include <cmath>

namespace art {

constexpr float pi = 3.14159265358979f;

struct Vec2 {
    float x = 0, y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }
inline Vec2 normalize(Vec2 a) {
    // A zero vector stays zero instead of being divided by its length.
    float l = length(a);
    return l > 0 ? a * (1.0f / l) : Vec2{};
}
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec2 rotate(Vec2 p, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}
inline Vec2 polar(Vec2 centre, float radius, float angle) {
    return centre + Vec2{std::cos(angle), std::sin(angle)} * radius;
}

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
inline float smoothstep(float e0, float e1, float x) {
    // The edges must differ, or this divides by zero. From 0 to 10, x 2.5 gives about 0.16 and x 5
    // gives 0.5.
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Axis-aligned box in pixels, x0,y0 inclusive corner, x1,y1 far corner.
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline Box unite(Box a, Box b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Boxes that do not meet give x1 below x0 or y1 below y0, which callers must treat as empty.
inline Box intersect(Box a, Box b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
inline Box grow(Box b, float by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }
inline Box shift(Box b, Vec2 by) { return {b.x0 + by.x, b.y0 + by.y, b.x1 + by.x, b.y1 + by.y}; }

}  // namespace art
