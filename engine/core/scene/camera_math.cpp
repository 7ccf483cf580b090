/*
 * Converts points between world space and screen pixels by way of the camera's local axes, with
 * the view's half extents as the scale in both directions. The object passed in must carry a
 * camera part, since it is dereferenced directly.
 */
#include "engine/core/scene/camera_math.h"

#include "engine/core/scene/scene_object.h"

namespace engine {

Vec2 viewHalfExtents(const SceneObject& cam, ScreenSize screen) {
    const Camera& c = *cam.camera();
    float w = c.viewport.w * static_cast<float>(screen.width);
    float h = c.viewport.h * static_cast<float>(screen.height);
    // A viewport without height counts as square. A full 1080 by 1920 one with size 5 gives aspect
    // 0.5625 and half extents 2.8125 by 5.
    float aspect = h > 0 ? w / h : 1.0f;
    return {c.size * aspect, c.size};
}

Vec3 worldToScreen(const SceneObject& cam, const Vec3& world, ScreenSize screen) {
    const Camera& c = *cam.camera();
    Vec3 local = cam.rotation().inverse() * (world - cam.position());
    Vec2 half = viewHalfExtents(cam, screen);
    float vx = c.viewport.x * screen.width, vy = c.viewport.y * screen.height;
    float vw = c.viewport.w * screen.width, vh = c.viewport.h * screen.height;
    return {vx + (local.x / half.x + 1) * 0.5f * vw, vy + (local.y / half.y + 1) * 0.5f * vh, local.z};
}

Vec3 screenToWorld(const SceneObject& cam, const Vec3& s, ScreenSize screen) {
    const Camera& c = *cam.camera();
    Vec2 half = viewHalfExtents(cam, screen);
    float vx = c.viewport.x * screen.width, vy = c.viewport.y * screen.height;
    float vw = c.viewport.w * screen.width, vh = c.viewport.h * screen.height;
    // Undoes worldToScreen: on a full 1080-wide viewport, pixel 540 becomes 0 and pixel 1080
    // becomes +half.x.
    Vec3 local{((s.x - vx) / vw * 2 - 1) * half.x, ((s.y - vy) / vh * 2 - 1) * half.y, s.z};
    return cam.position() + cam.rotation() * local;
}

bool insideViewport(const SceneObject& cam, Vec2 p, ScreenSize screen) {
    const Camera& c = *cam.camera();
    float vx = c.viewport.x * screen.width, vy = c.viewport.y * screen.height;
    float vw = c.viewport.w * screen.width, vh = c.viewport.h * screen.height;
    return p.x >= vx && p.x <= vx + vw && p.y >= vy && p.y <= vy + vh;
}

}  // namespace engine
