#pragma once
// Where a picture shows on the screen: through the last-drawn camera whose view takes its layer, as a
// box in pixels (origin bottom-left). Used to keep pop-ups off the controls on every screen shape.
#include "engine/core/scene/camera_math.h"
#include "engine/core/scene/world.h"

namespace game {

struct ScreenBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool overlaps(const ScreenBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// False when no camera shows the object or it has no picture.
bool screenBoxOf(const engine::World& world, const engine::SceneObject& o, engine::ScreenSize screen, ScreenBox& out);

}  // namespace game
