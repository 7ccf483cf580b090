/*
 * Plain float aggregates and inline functions on them, which return new values except for += and
 * -=. Equality compares the floats exactly, so results reached through different arithmetic may
 * not match.
 */
#pragma once
// Small value types the game does its geometry with.
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline Vec3 scaleEach(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters: swapping a and b flips the sign. The cross of +y and +z is +x.
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
// A vector of length 1e-6 or less comes back as zero instead of being scaled up from noise;
// Quat::lookRotation tests for that zero.
inline Vec3 normalized(const Vec3& v) {
    float l = v.length();
    return l > 1e-6f ? v / l : Vec3{};
}

// Linear interpolation with the factor clamped to [0, 1], as the eased motions use it.
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
inline float lerp(float a, float b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
}

// Moves at most maxStep towards the target and never passes it.
inline Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep) {
    // From 0 to 10 with maxStep 3 the results are 3, 6, 9 and then exactly 10, as the last gap of
    // 1 is within the step. The zero-length test keeps a negative maxStep from causing 0 / 0.
    Vec3 d = to - from;
    float len = d.length();
    if (len <= maxStep || len == 0.0f) return to;
    return from + d / len * maxStep;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

struct Rect {
    float x = 0, y = 0, w = 1, h = 1;
    bool operator==(const Rect&) const = default;
};

}  // namespace engine
