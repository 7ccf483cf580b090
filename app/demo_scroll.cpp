#include "app/demo_scroll.h"

#include <cmath>

#include "engine/core/scene/scene_object.h"

namespace app {

void demoScroll::onUpdate() {
    engine::MeshRenderer* r = object().renderer();
    if (!r) return;
    engine::Material& m = r->material();
    // Wrapped into [0, 1) so the offset never loses precision on a long run.
    m.offset.x = std::fmod(m.offset.x + speed.x * deltaTime() + 1.0f, 1.0f);
    m.offset.y = std::fmod(m.offset.y + speed.y * deltaTime() + 1.0f, 1.0f);
}

}  // namespace app
