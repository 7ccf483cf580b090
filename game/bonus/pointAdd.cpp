/*
 * Adds one to the eat counter when it starts, drifts upwards and then removes its own object.
 */
#include "game/bonus/pointAdd.h"

#include "engine/core/scene/world.h"
#include "game/bonus/eatNum.h"

namespace game {

void pointAdd::describe(engine::Fields& f) { f.field("eatNumObj", eatNumObj); }

void pointAdd::onStart() {
    eatNumObj = find("text_eaterNum");
    run(del());
}

// Half a unit per second, so about 0.6 units in the 1.2 seconds before del() destroys the object.
void pointAdd::onUpdate() { object().translateSelf(engine::Vec3{0, deltaTime() / 2, 0}); }

engine::Sequence pointAdd::del() {
    eatNum* counter = eatNumObj ? eatNumObj->behaviour<eatNum>() : nullptr;
    if (counter) counter->eatAdd(1);
    else if (eatNumObj) missing("\"text_eaterNum\" has no eatNum");
    co_await seconds(1.2);
    world().destroy(object());
}

}  // namespace game
