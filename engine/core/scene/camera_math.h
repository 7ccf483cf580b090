#pragma once
// Screen and world points through an orthographic camera. Screen pixels have their origin bottom-left.
#include "engine/core/math/vec.h"

namespace engine {

class SceneObject;

struct ScreenSize {
    int width = 1080;
    int height = 1920;
};

// x, y in pixels; z is the depth in front of the camera in world units.
Vec3 worldToScreen(const SceneObject& cameraObject, const Vec3& world, ScreenSize screen);
Vec3 screenToWorld(const SceneObject& cameraObject, const Vec3& screenPoint, ScreenSize screen);
bool insideViewport(const SceneObject& cameraObject, Vec2 screenPoint, ScreenSize screen);
// Half extents of the view in world units.
Vec2 viewHalfExtents(const SceneObject& cameraObject, ScreenSize screen);

}  // namespace engine
