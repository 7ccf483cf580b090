/*
 * Builds the pond ahead of the frog and ends the round, with the counter i steering both. onStart
 * places three leaves and calls delay, which adds another leaf, decides on vines, items and
 * scenery from the counter, then raises i and applies the matching schedule row. That row changes
 * the frog and the moveBase rig as well as this object. A leaf sinking close to the frog leads
 * through jumpState to stateReturn, which clears start, shows the end panels and loads scene 0.
 */
#include "game/round/lotusLeafCreat.h"

#include "engine/core/engine.h"
#include "game/round/frog.h"
#include "game/round/frogEmo.h"
#include "game/round/moveBase.h"
#include "game/round/operationArgs.h"

namespace game {

// Static, so it outlives the object and onStart has to set it back to 0 for a new round.
thread_local int lotusLeafCreat::i = 0;

namespace {

// One row of the difficulty schedule; a negative value leaves that value alone.
struct ScheduleRow {
    int counter;
    float setY;
    float speed;
    float delay;
    bool addsDelayAdd;
    float vine;
};

// A row applies only when the counter equals its first value, and its settings then hold until the
// next row. Between 60 and 80, for example, set_y stays at 2.4.
constexpr ScheduleRow kSchedule[] = {
    {10, 0.4f, 1.0f, 2.4f, false, -1}, {20, 0.8f, 1.2f, 2.0f, true, -1},  {30, 1.2f, 1.4f, 1.6f, true, 20},
    {40, 1.6f, 1.6f, 1.2f, true, -1},  {50, 2.0f, 1.8f, 1.0f, true, -1},  {60, 2.4f, 2.0f, 0.8f, true, 30},
    {80, 3.0f, 2.0f, 0.7f, true, -1},  {100, 3.6f, 2.2f, 0.5f, true, 50},
};

bool fixedItemLeaf(int counter) {
    for (int c : {20, 35, 50, 65, 80, 95, 110})
        if (counter == c) return true;
    return false;
}

}  // namespace

void lotusLeafCreat::describe(engine::Fields& f) {
    f.field("lotusLeafObj", lotusLeafObj);
    f.field("start", start);
    f.field("destroyDelay", destroyDelay);
    f.field("delayAdd", delayAdd);
    f.field("gameover", gameover);
    f.field("nextBGObj", nextBGObj);
    f.field("BGtoBG", BGtoBG);
    f.field("BG1_bool", BG1_bool);
    f.field("frogY", frogY);
    f.field("set_y", set_y);
    f.field("frogObj", frogObj);
    f.field("moveBaseObj", moveBaseObj);
    f.field("jumpText", jumpText);
    f.field("rippleObj", rippleObj);
    f.field("restartObj", restartObj);
    f.field("vineObj", vineObj);
    f.field("vineValue", vineValue);
    f.field("vineState", vineState);
    f.field("scoreObj", scoreObj);
    f.field("insect", insect);
    f.field("envObj", envObj);
    f.field("iAdd", iAdd);
}

bool lotusLeafCreat::invoke(const std::string& op, const std::vector<std::string>& args) {
    using namespace round;
    if (op == "delay") delay();
    else if (op == "delayAddSet") delayAddSet(argFloat(args, 0));
    else if (op == "delayAddActive") run(delayAddActive(argFloat(args, 0)));
    else if (op == "insectState") insectState();
    else if (op == "insectActive") run(insectActive(argBool(args, 0)));
    else if (op == "BGLocate") BGLocate();
    else if (op == "jumpState") jumpState(argFloat(args, 0));
    else if (op == "gameState") gameState(argInt(args, 0));
    else if (op == "stateReturn") run(stateReturn(argInt(args, 0)));
    else return false;
    return true;
}

// Looks the frog up again when the handle is empty; the result can still be null, so callers test
// it.
game::frog* lotusLeafCreat::frogBehaviour() {
    if (!frogObj) frogObj = find("frog");
    return frogObj ? frogObj->behaviour<game::frog>() : nullptr;
}

game::moveBase* lotusLeafCreat::rig() {
    if (!moveBaseObj) moveBaseObj = find("moveBase");
    return moveBaseObj ? moveBaseObj->behaviour<game::moveBase>() : nullptr;
}

void lotusLeafCreat::onStart() {
    i = 0;
    engine::Quat tileTurn = object().rotation();
    // Places leaves 0, 1 and 2 at y 0, 2 and 4. The delay call below adds leaf 3 and, with start
    // set, leaves i at 4.
    while (i < 3) {
        float x = static_cast<float>(random().range(8, 12));
        if (!placeLeaf(x, static_cast<float>(i * 2), tileTurn)) break;
        ++i;
    }
    if (auto* f = findBehaviour<game::frog>("frog")) f->setPos();
    frogObj = find("frog");
    moveBaseObj = find("moveBase");
    settings().setInt("bonusScore", 0);
    delay();
}

// Clones a leaf and its ripple at (x, y) and names them after the counter; null without templates.
engine::SceneObject* lotusLeafCreat::placeLeaf(float x, float y, const engine::Quat& rotation) {
    if (!lotusLeafObj || !rippleObj) {
        missing("leaf or ripple template not set");
        return nullptr;
    }
    engine::SceneObject& leaf = world().clone(*lotusLeafObj, {x, y, -3.0f}, rotation);
    engine::SceneObject& ripple = world().clone(*rippleObj, {x, y, -3.05f}, object().rotation());
    // Parenting makes the ripple follow the leaf when it moves.
    ripple.setParent(&leaf);
    if (ripple.renderer()) ripple.renderer()->material().name = "ripple" + std::to_string(i);
    // moveBase::move finds leaves by this exact name and number, so the two must change together.
    leaf.setName("lotusLeaf" + std::to_string(i));
    return &leaf;
}

void lotusLeafCreat::delay() {
    // Fixed for this call, since i is raised at the end. The label starts at "Jump : 0" because
    // the first call sees counter 3.
    const int counter = i;
    if (engine::SceneObject* label = jumpText.get(); label && label->label())
        label->label()->text = "Jump : " + std::to_string(counter - 3);
    if (!frogObj) frogObj = find("frog");
    if (frogObj) frogY = frogObj->position().y;

    const int a = random().range(8, 13);
    const int b = random().range(0, 361);
    const float r = random().range(0.0f, 0.6f);
    // Measured from the frog, not from the previous leaf: a frog at y 10 with set_y 0.4 gets its
    // leaf at 16.4.
    const float y = frogY + set_y + 6;
    engine::SceneObject* leaf = placeLeaf(static_cast<float>(a), y,
                                          engine::Quat::fromEuler({0, 0, static_cast<float>(b)}));
    if (leaf) {
        engine::Vec3 base = lotusLeafObj->localScale();
        // One random r widens x and y alike, from the template's scale.
        leaf->setLocalScale({base.x + r, base.y + r, base.z});
    }

    if (leaf && counter > 30) {
        int v = random().range(0, 100);
        // v runs from 0 to 99, so a vineValue of 20 passes for 0 to 19, a chance of 20 in 100.
        if (vineValue > static_cast<float>(v) && vineState) {
            int s = random().range(0, 2);
            if (vineObj) {
                engine::SceneObject& vine = world().clone(*vineObj, {s > 0 ? 11.0f : 8.0f, frogY + set_y + 8, -1.0f},
                                                          object().rotation());
                vine.setParent(leaf);
            } else {
                missing("vine template not set");
            }
        }
    }
    // After the fixed counters, items come every ten leaves: with iAdd at 0 the first is at 126,
    // which raises iAdd to 10 and moves the next to 136.
    if (leaf && (fixedItemLeaf(counter) || counter > iAdd + 125)) {
        if (counter >= 121) iAdd += 10;
        if (engine::SceneObject* item = find("itemMain"))
            world().clone(*item, {static_cast<float>(a), y, -3.05f + 0.5f}, engine::Quat::fromEuler({-90, 0, 0}));
    }
    if (counter == 50) {
        run(insectActive(true));
    } else if (counter == 120 || counter == 200) {
        size_t entry = counter == 120 ? 0 : 1;
        if (entry < envObj.size() && envObj[entry]) envObj[entry]->setActive(true);
        else missing("envObj entry " + std::to_string(entry) + " not set");
    }

    // Once the round has ended, i stands still, so stateReturn judges the round by the final
    // count.
    if (!start) return;
    ++i;
    // Uses the raised counter, so the row for 10 is applied after leaf 9 is placed and its set_y
    // first affects leaf 10.
    applySchedule(i);
}

void lotusLeafCreat::applySchedule(int counter) {
    for (const ScheduleRow& row : kSchedule) {
        if (row.counter != counter) continue;
        set_y = row.setY;
        if (game::frog* f = frogBehaviour()) f->speedAdd = row.speed;
        if (game::moveBase* m = rig()) m->speed = row.speed;
        // The sum is taken once, here. Reaching 30 while delayAdd is 0.5 gives 2.1 seconds, and
        // that holds until the next row even after delayAdd is back at 0.
        destroyDelay = row.addsDelayAdd ? delayAdd + row.delay : row.delay;
        if (row.vine >= 0) vineValue = row.vine;
        return;
    }
}

void lotusLeafCreat::delayAddSet(float delayFloat) { run(delayAddActive(delayFloat)); }

// The extra time counts only if a schedule row that adds it is reached within these five seconds.
engine::Sequence lotusLeafCreat::delayAddActive(float delayFloat) {
    delayAdd = delayFloat;
    co_await seconds(5);
    delayAdd = 0;
}

void lotusLeafCreat::insectState() { run(insectActive(false)); }

// True just shows the insect; false hides it, stops new vines through vineState, and shows the
// insect again after five seconds.
engine::Sequence lotusLeafCreat::insectActive(bool state) {
    if (!insect) {
        missing("insect not set");
        co_return;
    }
    if (state) {
        insect->setActive(true);
        co_return;
    }
    vineState = false;
    insect->setActive(false);
    co_await seconds(5);
    // The handle is tested again because the insect may have been destroyed during the wait.
    if (insect) insect->setActive(true);
}

// The two tiles leapfrog, with BG1_bool telling whose turn it is. With this tile at 0 and the
// other at 14.09, the first call moves this one to 28.18 and the second moves the other to 42.27.
void lotusLeafCreat::BGLocate() {
    if (!nextBGObj) {
        missing("nextBGObj not set");
        return;
    }
    engine::SceneObject& self = object();
    if (BG1_bool) {
        BG1_bool = false;
        engine::Vec3 p = self.position();
        self.setPosition({p.x, nextBGObj->position().y + BGtoBG, p.z});
    } else {
        BG1_bool = true;
        engine::Vec3 p = nextBGObj->position();
        nextBGObj->setPosition({p.x, self.position().y + BGtoBG, p.z});
    }
}

void lotusLeafCreat::jumpState(float dist) {
    // Written as a negation so that a NaN distance also counts as out of reach.
    if (!(dist < 1.0f)) return;
    if (game::frog* f = frogBehaviour()) {
        f->gameOver = true;
        f->gameOverAni();
    }
    run(stateReturn(0));
}

void lotusLeafCreat::gameState(int num) { run(stateReturn(num)); }

engine::Sequence lotusLeafCreat::stateReturn(int num) {
    co_await seconds(0.5);
    // Only 0 ends the round; other values stop here with nothing changed.
    if (num != 0) co_return;
    if (auto* field = findBehaviour<lotusLeafCreat>("screen")) field->start = false;
    if (game::moveBase* m = rig()) {
        // Stops the rig's climb and its clock before mayflyFunc sends the fly back to the frog.
        m->start = false;
        m->mayflyFunc();
    }
    co_await seconds(1);

    if (scoreObj) scoreObj->setActive(true);
    else missing("scoreObj not set");
    if (gameover) gameover->setActive(true);
    else missing("gameover not set");
    // First true at i = 55, when the label last read "Jump : 51".
    if (i - 5 >= 50) {
        if (engine::TextLabel* text = round::labelIn(gameover.get())) text->text = "Game Over?";
        settings().setInt("jump", i - 3);
        // Emotion 2 makes the bubble accept a release into the bonus game; the 30 seconds below
        // leave the player time for it.
        if (auto* emo = findBehaviour<frogEmo>("frogEmo")) emo->frogEmotion(2);
        co_await seconds(30);
    } else {
        if (auto* emo = findBehaviour<frogEmo>("frogEmo")) emo->frogEmotion(1);
        co_await seconds(4);
        if (restartObj) restartObj->setActive(true);
        else missing("restartObj not set");
        co_await seconds(30);
    }
    engine().loadScene(0);
}

}  // namespace game
