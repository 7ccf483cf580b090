/*
 * Builds quaternions from an angle and axis, from Euler angles or from a viewing direction, and
 * reads Euler angles back. Sines, cosines and arctangents go through the portable functions, so C
 * libraries cannot round them differently. fromEuler and euler share the order y * x * z and must
 * change together.
 */
#include "engine/core/math/quat.h"

#include "engine/core/math/portable.h"

#include <cmath>

namespace engine {
namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

// fmod keeps the sign, so -90 stays -90 and then becomes 270. A tiny negative such as -1e-6 plus
// 360 rounds to 360 itself, which the snap turns into 0 to keep the result below 360.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // Snap values that are a rounding error away from a full turn.
    if (d > 359.9999f) d = 0.0f;
    if (std::fabs(d) < 1e-4f) d = 0.0f;
    return d;
}
}  // namespace

Quat Quat::angleAxis(float degrees, const Vec3& axis) {
    Vec3 a = normalized(axis);
    float h = degrees * kDegToRad * 0.5f;
    float s = static_cast<float>(portableSin(h));
    return {a.x * s, a.y * s, a.z * s, static_cast<float>(portableCos(h))};
}

Quat Quat::fromEuler(const Vec3& e) {
    return angleAxis(e.y, {0, 1, 0}) * angleAxis(e.x, {1, 0, 0}) * angleAxis(e.z, {0, 0, 1});
}

Vec3 Quat::euler() const {
    // Angles of R = Ry * Rx * Rz read back from the rotation matrix, in double for steadiness near 90 degrees.
    double qx = x, qy = y, qz = z, qw = w;
    double m00 = 1 - 2 * (qy * qy + qz * qz), m02 = 2 * (qx * qz + qw * qy);
    double m10 = 2 * (qx * qy + qw * qz), m11 = 1 - 2 * (qx * qx + qz * qz), m12 = 2 * (qy * qz - qw * qx);
    double m20 = 2 * (qx * qz - qw * qy), m22 = 1 - 2 * (qx * qx + qy * qy);
    double cosX = std::sqrt(m10 * m10 + m11 * m11);
    double ex = portableAtan2(-m12, cosX), ey, ez;
    if (cosX > 1e-5) {
        ey = portableAtan2(m02, m22);
        ez = portableAtan2(m10, m11);
    } else {
        // With x near 90 or 270 degrees the y and z turns share one axis and cannot be told apart,
        // so the whole turn goes to y.
        ey = portableAtan2(-m20, m00);
        ez = 0;
    }
    return {wrapDegrees(static_cast<float>(ex * kRadToDeg)), wrapDegrees(static_cast<float>(ey * kRadToDeg)),
            wrapDegrees(static_cast<float>(ez * kRadToDeg))};
}

Quat Quat::lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    Vec3 f = normalized(forwardIn);
    if (f.length() == 0) return {};
    Vec3 r = normalized(cross(upIn, f));
    if (r.length() == 0) r = normalized(cross(Vec3{0, 0, 1}.z != f.z ? Vec3{0, 0, 1} : Vec3{1, 0, 0}, f));
    Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times a component known to be large, so s stays away from zero.
    // A half turn about y has trace -1 and m11 = 1, giving s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

}  // namespace engine
