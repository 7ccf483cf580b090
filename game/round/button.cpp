/*
 * Passes a press on to the frog as its buttonID, and does nothing unless the moveBase rig reports
 * a started round.
 */
#include "game/round/button.h"

#include "game/common/press_feedback.h"
#include "game/round/frog.h"
#include "game/round/moveBase.h"
#include "game/title/startSet.h"

namespace game {

void button::describe(engine::Fields& f) {
    f.field("buttonID", buttonID);
    f.field("defScale", defScale);
    f.field("startText", startText);
}

void button::onStart() {
    engine::SceneObject& self = object();
    // Presses scale from this stored size, so repeated ones give 0.9 of it each time instead of
    // adding up.
    defScale = self.localScale();
    startText = find("moveBase");
    if (startSet::screenState == 1) {
        engine::Vec3 p = self.position();
        self.setPosition({p.x, -3.4f, p.z});
    }
}

bool button::roundRunning() const {
    auto* rig = startText ? startText->behaviour<moveBase>() : nullptr;
    // A rig that cannot be found counts as a round not running.
    return rig && rig->start;
}

void button::onPress() {
    if (!roundRunning()) return;
    showPressed(object(), defScale, 0.9f);
    if (auto* f = findBehaviour<frog>("frog")) f->frogJump(buttonID);
}

void button::onRelease() {
    if (!roundRunning()) return;
    showReleased(object(), defScale);
}

}  // namespace game
