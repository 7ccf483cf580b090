#include "game/bonus/bonusClose.h"

#include "engine/core/engine.h"

namespace game {

void bonusClose::describe(engine::Fields& f) { f.field("defScale", defScale); }

void bonusClose::onStart() { defScale = object().localScale(); }

void bonusClose::onPress() {
    object().playSound();
    object().setLocalScale(defScale * 0.9f);
}

void bonusClose::onRelease() {
    object().setLocalScale(defScale);
    settings().setString("bonusGame", "false");
    engine().loadScene(0);
}

}  // namespace game
