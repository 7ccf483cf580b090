#include "game/bonus/catchFly.h"

namespace game {

void catchFly::describe(engine::Fields& f) {
    f.field("tongueObj", tongueObj);
    f.field("myScoreObj", myScoreObj);
    f.field("myScore", myScore);
    f.field("timer", timer);
    f.field("scoreInput", scoreInput);
    f.field("state", state);
    f.field("gameOver", gameOver);
    f.field("scaleBool", scaleBool);
    f.field("bonusScore", bonusScore);
    f.field("e", e);
    f.field("t", t);
    f.field("gameOverTitle", gameOverTitle);
    f.field("pointObj", pointObj);
    f.field("medalRankObj", medalRankObj);
    f.field("closeButton", closeButton);
    f.field("starObj", starObj);
}

bool catchFly::invoke(const std::string& operation, const std::vector<std::string>&) {
    if (operation == "bonusStart") {
        bonusStart();
        return true;
    }
    return false;
}

void catchFly::onStart() {}
void catchFly::onPress() {}

engine::Sequence catchFly::timerSet() { co_return; }
void catchFly::bonusStart() { run(timerSet()); }
engine::Sequence catchFly::scaleSet() { co_return; }
engine::Sequence catchFly::scoreCal() { co_return; }
void catchFly::setText(const engine::ObjRef&, const std::string&) {}

}  // namespace game
