#pragma once
// How a pressed control shrinks: x and y lose a fraction of their current size, z stays.
#include "engine/core/scene/scene_object.h"

namespace game {

inline void shrinkOnPress(engine::SceneObject& control, float fraction) {
    engine::Vec3 s = control.localScale();
    control.setLocalScale({s.x - s.x * fraction, s.y - s.y * fraction, s.z});
}

}  // namespace game
