#pragma once
// Rotations. Euler angles are degrees applied z, then x, then y, in a left-handed world.
#include "engine/core/math/vec.h"

namespace engine {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat fromEuler(const Vec3& degrees);
    static Quat angleAxis(float degrees, const Vec3& axis);
    // Forward (+z) points along `forward`, up as close to `up` as that allows.
    static Quat lookRotation(const Vec3& forward, const Vec3& up = {0, 1, 0});

    Vec3 euler() const;  // degrees, each in [0, 360)
    // Inline: the frame's transforms and collider boxes spend most of their time here.
    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(const Vec3& v) const {
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    Quat inverse() const { return {-x, -y, -z, w}; }
    bool operator==(const Quat&) const = default;
};

}  // namespace engine
