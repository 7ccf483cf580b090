/*
 * Shows the press on the button and, on release, stores the bonus flag as "false" before asking
 * for scene 0.
 */
#include "game/bonus/bonusClose.h"

#include "engine/core/engine.h"
#include "game/common/press_feedback.h"

namespace game {

void bonusClose::describe(engine::Fields& f) { f.field("defScale", defScale); }

// Later presses and releases both work from this starting scale.
void bonusClose::onStart() { defScale = object().localScale(); }

void bonusClose::onPress() {
    object().playSound();
    showPressed(object(), defScale, 0.9f);
}

void bonusClose::onRelease() {
    showReleased(object(), defScale);
    settings().setString("bonusGame", "false");
    engine().loadScene(0);
}

}  // namespace game
