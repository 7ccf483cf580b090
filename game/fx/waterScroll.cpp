#include "game/fx/waterScroll.h"

namespace game {

void waterScroll::describe(engine::Fields& f) {
    f.field("speedScroll", speedScroll);
    f.field("setValueX", setValueX);
    f.field("setValueY", setValueY);
    // Fields know no pair of floats; the offset travels as a vector with z left at 0.
    engine::Vec3 o{offset.x, offset.y, 0};
    f.field("offset", o);
    offset = {o.x, o.y};
}

void waterScroll::onStart() { offset = {setValueX, setValueY}; }

void waterScroll::onUpdate() {
    offset.x += setValueX * speedScroll * deltaTime();
    offset.y += setValueY * speedScroll * deltaTime();
    engine::MeshRenderer* r = object().renderer();
    if (!r) {
        missing("no renderer for the water");
        return;
    }
    r->material().offset = offset;
}

}  // namespace game
