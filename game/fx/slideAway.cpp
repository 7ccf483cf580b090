#include "game/fx/slideAway.h"

#include <algorithm>

namespace game {

void slideAway::describe(engine::Fields& f) {
    f.field("target", target);
    f.field("drop", drop);
    f.field("duration", duration);
}

void slideAway::onStart() {
    if (!target) {
        missing("target not set");
        return;
    }
    run(slide());
}

engine::Sequence slideAway::slide() {
    engine::Vec3 from = target->localPosition();
    float t = 0;
    while (t < 1 && target) {
        t = duration > 0 ? std::min(1.0f, t + deltaTime() / duration) : 1.0f;
        // Eases in: the pads start slowly, then fall away.
        float k = t * t;
        target->setLocalPosition({from.x, from.y - drop * k, from.z});
        co_await nextFrame();
    }
    // Out of view it is put away, so nothing counts it as a control any more.
    if (target) target->setActive(false);
}

}  // namespace game
