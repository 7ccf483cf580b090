/*
 * Shrinks a panel and grows it back in timed steps, using the scale and position noted in
 * onStart() as the goal.
 */
#include "game/fx/panelScale.h"

namespace game {

void panelScale::describe(engine::Fields& f) {
    f.field("defPos", defPos);
    f.field("defScale", defScale);
}

bool panelScale::invoke(const std::string& operation, const std::vector<std::string>&) {
    if (operation != "setActive") return false;
    setActive();
    return true;
}

void panelScale::onStart() {
    defPos = object().position();
    defScale = object().localScale();
}

void panelScale::setActive() {
    object().playSound();
    run(scaleAni());
}

engine::Sequence panelScale::scaleAni() {
    engine::Vec3 s = object().localScale();
    object().setLocalScale({s.x / 5, s.y / 5, 1});
    // x alone decides when the growth ends. From a resting size of 1 the panel drops to 0.2 and
    // needs about eight steps of 0.1.
    while (object().localScale().x < defScale.x) {
        s = object().localScale();
        object().setLocalScale({s.x + 0.1f, s.y + 0.1f, 1});
        co_await seconds(0.01);
    }
    co_await seconds(2);
    object().setPosition(defPos);
}

}  // namespace game
