/*
 * Projects two opposite corners of an object's picture through the camera that shows its layer and
 * takes the box around both points.
 */
#include "game/common/screen_box.h"

#include <algorithm>

#include "engine/core/scene/camera_math.h"

namespace game {

bool screenBoxOf(const engine::World& world, const engine::SceneObject& o, engine::ScreenSize screen, ScreenBox& out) {
    const engine::MeshRenderer* r = o.renderer();
    const engine::SceneObject* cam = r ? world.topCameraFor(o.layer) : nullptr;
    if (!cam) return false;
    float hx = r->size.x * 0.5f, hy = r->size.y * 0.5f;
    bool first = true;
    for (engine::Vec3 corner : {engine::Vec3{-hx, -hy, 0}, engine::Vec3{hx, hy, 0}}) {
        engine::Vec3 s = engine::worldToScreen(*cam, o.localToWorldPoint(corner), screen);
        // The first corner sets both ends, so old values in out cannot widen the box; after that
        // min and max keep the ends ordered even where the view mirrors an axis.
        out.x0 = first ? s.x : std::min(out.x0, s.x), out.x1 = first ? s.x : std::max(out.x1, s.x);
        out.y0 = first ? s.y : std::min(out.y0, s.y), out.y1 = first ? s.y : std::max(out.y1, s.y);
        first = false;
    }
    return true;
}

}  // namespace game
