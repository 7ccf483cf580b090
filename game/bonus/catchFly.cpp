/*
 * Runs the bonus round as sequences on one behaviour. A press starts scaleSet, which aims at the
 * fly numbered e, plays the tongue and removes the fly; bonusStart starts timerSet, which counts
 * down and then hands over to scoreCal for the tally. They share e, both the next fly's number and
 * the count eaten, and state, which scoreCal clears so that later presses do nothing.
 */
#include "game/bonus/catchFly.h"

#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/format/number_format.h"
#include "game/common/stored_score.h"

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

void catchFly::onStart() {
    if (tongueObj && tongueObj->animation()) tongueObj->animation()->setSpeed("tong", 1.5f);
    else missing("tongueObj has no animation");
    gameOverTitle = tryFind("gameOver");
    if (engine::SceneObject* frog = find("frog")) {
        if (frog->renderer()) frog->renderer()->material().color = engine::Color{0.42f, 0.66f, 0.3f, 1};
        else missing("\"frog\" has no renderer");
    }
    if (gameOverTitle) gameOverTitle->setActive(false);
}

void catchFly::onPress() {
    if (scaleBool || !state) return;
    // Held until scaleSet finishes with the fly. A second tap during its wait would find the same
    // number e and count that fly twice.
    scaleBool = true;
    run(scaleSet());
}

void catchFly::bonusStart() { run(timerSet()); }

engine::Sequence catchFly::scaleSet() {
    object().playSound();
    // Once every fly is eaten the next number names nothing: the tap only makes its sound.
    engine::ObjRef fly = tryFind("mayflyObj_" + std::to_string(e));
    if (!fly) {
        scaleBool = false;
        co_return;
    }
    object().lookAt(fly->position(), engine::Vec3{0, 1, 0});
    if (tongueObj && tongueObj->animation()) tongueObj->animation()->play("tong");
    co_await seconds(0.1);
    // The fly is tested again because it may have gone during the wait; e moves on either way.
    if (fly && pointObj) world().clone(*pointObj, fly->position(), object().rotation());
    else if (!pointObj) missing("no pointObj template");
    scaleBool = false;
    ++e;
    if (fly) world().destroy(*fly);
}

engine::Sequence catchFly::timerSet() {
    t = 10;
    // Zero is shown for a second too, so the labels 10 to 0 take eleven seconds before the tally
    // starts.
    while (t >= 0) {
        setText(timer, std::to_string(t) + "s");
        co_await seconds(1);
        --t;
    }
    run(scoreCal());
}

engine::Sequence catchFly::scoreCal() {
    state = false;
    gameOver = true;
    setText(timer, "Bonus Game Clear!!");
    // 70 flies and a long round can pass the 32-bit range, so the sums are done wide and clamped.
    bonusScore = engine::clampToInt32(static_cast<long long>(e) * settings().getInt("jump") * 100LL);
    co_await seconds(1);

    int32_t total = engine::clampToInt32(static_cast<long long>(readStoredScore(settings(), log(), "nowScore")) +
                                         bonusScore);
    // The best score changes only when beaten, while "nowScore" takes the new total regardless:
    // 5000 before and a bonus of 36000 store 41000.
    if (total > readStoredScore(settings(), log(), "myscore"))
        settings().setString("myscore", engine::toDecimal(total));
    settings().setString("nowScore", engine::toDecimal(total));
    if (myScoreObj) myScoreObj->setActive(true);
    else missing("no myScoreObj");
    setText(myScore, "Total score : " + engine::formatScore(total));
    if (scoreInput) scoreInput->setActive(true);
    else missing("no scoreInput");
    // Cleared as soon as the totals are stored, so it does not depend on the close button being
    // pressed.
    settings().setString("bonusGame", "false");
    co_await seconds(1);

    if (medalRankObj) world().clone(*medalRankObj, engine::Vec3{0, 0.35f, 6.5f}, engine::Quat{});
    else missing("no medalRankObj template");
    if (starObj) world().clone(*starObj, engine::Vec3{-50, 0.8f, 0.8f}, object().rotation());
    else missing("no starObj template");
    co_await seconds(1.5);

    if (closeButton) closeButton->setActive(true);
    else missing("no closeButton");
}

void catchFly::setText(const engine::ObjRef& label, const std::string& text) {
    if (label && label->label()) label->label()->text = text;
    else missing("a text label is missing for \"" + text + "\"");
}

}  // namespace game
