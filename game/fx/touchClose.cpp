#include "game/fx/touchClose.h"

#include "engine/core/scene/world.h"

namespace game {

void touchClose::describe(engine::Fields& f) { f.field("state", state); }

void touchClose::onRelease() {
    if (!state) return;
    state = false;
    run(scaleAni());
}

// Goes at once, without a closing animation.
engine::Sequence touchClose::scaleAni() {
    world().destroy(object());
    co_return;
}

}  // namespace game
