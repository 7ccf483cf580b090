#pragma once
// How a pressable button answers the finger: it shrinks to a share of its resting size while held and goes
// back to that size on release. The start, pad, close, upload and ranking buttons all answer this way.
#include "engine/core/scene/scene_object.h"

namespace game {

inline void showPressed(engine::SceneObject& control, const engine::Vec3& restScale, float share) {
    control.setLocalScale(restScale * share);
}

inline void showReleased(engine::SceneObject& control, const engine::Vec3& restScale) {
    control.setLocalScale(restScale);
}

}  // namespace game
