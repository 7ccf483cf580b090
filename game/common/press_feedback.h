#pragma once
// How a pressable button answers the finger: it shrinks while held and goes back to its resting size on
// release. The start, pad and close buttons shrink to a share of their resting size in all three axes;
// the upload and ranking buttons lose an eighth of their width and height and keep their depth.
#include "engine/core/scene/scene_object.h"

namespace game {

inline void showPressed(engine::SceneObject& control, const engine::Vec3& restScale, float share) {
    control.setLocalScale(restScale * share);
}

// The upload and ranking buttons shrink flat: x and y lose a share of what they are now, z stays.
inline void showPressedFlat(engine::SceneObject& control, float loss) {
    engine::Vec3 s = control.localScale();
    control.setLocalScale({s.x - s.x * loss, s.y - s.y * loss, s.z});
}

inline void showReleased(engine::SceneObject& control, const engine::Vec3& restScale) {
    control.setLocalScale(restScale);
}

}  // namespace game
