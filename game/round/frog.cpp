/*
 * Moves the frog from leaf to leaf and finishes it on a wrong jump. frogJump(id) compares the
 * chosen direction with the next leaf's position and sets state for a good jump or stateFail for a
 * bad one; onUpdate() then glides the frog to the leaf or to a fixed spot. A landing notifies the
 * leaf field and the rig, while a failed jump ends in gameOver and the closing animation. Both
 * flags keep further jumps out until the current one is over, and nothing here clears gameOver.
 */
#include "game/round/frog.h"

#include "engine/core/engine.h"
#include "game/round/lotusLeafCreat.h"
#include "game/round/moveBase.h"
#include "game/round/operationArgs.h"

namespace game {

namespace {

// Frog colours by the stored "frogColor" choice.
constexpr engine::Color kFrogColors[] = {
    {0.42f, 0.66f, 0.30f, 1}, {1, 0.1f, 0, 1}, {0.40f, 0.88f, 0.04f, 1}, {1, 0.706f, 0, 1}, {0.255f, 0.623f, 1, 1},
};

}  // namespace

void frog::describe(engine::Fields& f) {
    f.field("num", num);
    f.field("stateSpeed", stateSpeed);
    f.field("speedAdd", speedAdd);
    f.field("state", state);
    f.field("stateFail", stateFail);
    f.field("frogObj", frogObj);
    f.field("nextPos", nextPos);
    f.field("creatLeafObj", creatLeafObj);
    f.field("tarPos", tarPos);
    f.field("gameOver", gameOver);
    f.field("waterRippleObj", waterRippleObj);
    f.field("moveBase", moveBase);
}

bool frog::invoke(const std::string& op, const std::vector<std::string>& args) {
    if (op == "frogJump" && !args.empty()) frogJump(round::argInt(args, 0));
    else if (op == "frogJump") frogJump();
    else if (op == "setPos") setPos();
    else if (op == "colorSet") colorSet();
    else if (op == "gameOverAni") gameOverAni();
    else return false;
    return true;
}

game::lotusLeafCreat* frog::field() {
    // Looked up again when empty, so a call that comes before onStart() can still find the field.
    if (!creatLeafObj) creatLeafObj = find("screen");
    return creatLeafObj ? creatLeafObj->behaviour<game::lotusLeafCreat>() : nullptr;
}

void frog::onStart() {
    creatLeafObj = find("screen");
    moveBase = find("moveBase");
    colorSet();
}

void frog::frogJump(int id) {
    if (id < 1 || id > 3) return;
    if (state || gameOver || stateFail) return;
    nextPos = find("lotusLeaf" + std::to_string(num));
    if (!nextPos) return;
    engine::SceneObject& self = object();
    self.setLocalEuler({0, 0, id == 1 ? -30.0f : id == 3 ? 30.0f : 0.0f});

    engine::Vec3 p = self.position();
    float dx = nextPos->position().x - p.x;
    // Id 1 wants the leaf more than 0.5 towards larger x, id 3 more than 0.5 towards smaller x,
    // and id 2 within 0.2 either way; a leaf 0.3 aside suits none of them.
    bool ok = id == 1   ? nextPos->position().x > p.x && dx > 0.5f
              : id == 3 ? nextPos->position().x < p.x && -dx > 0.5f
                        : dx < 0.2f && -dx < 0.2f;
    if (ok) {
        state = true;
        frogJump();
        // Advanced at take-off and only for a good jump, so the next accepted press aims one leaf
        // further.
        ++num;
        if (auto* g = field()) g->gameState(1);
        return;
    }
    tarPos = id == 1   ? engine::Vec3{p.x + 2, p.y + 2, p.z}
             : id == 3 ? engine::Vec3{p.x - 2, p.y + 2, p.z}
                       : engine::Vec3{p.x, p.y + 2.5f, p.z};
    stateFail = true;
    frogJump();
    if (auto* g = field()) g->gameState(0);
}

void frog::frogJump() {
    object().playSound();
    engine::Animation* anim = frogObj ? frogObj->animation() : nullptr;
    if (!anim) {
        missing("frogObj has no animation");
        return;
    }
    anim->stop();
    anim->setSpeed("jump", 1.4f);
    anim->play("jump");
}

void frog::onUpdate() {
    engine::SceneObject& self = object();
    // Each frame covers a share of the remaining distance, so the glide slows towards its end and
    // needs a distance test to finish.
    const float rate = deltaTime() * stateSpeed * speedAdd;
    if (state) {
        if (!nextPos) {
            // The leaf aimed at went away under the frog: nothing left to land on.
            missing("leaf aimed at is gone");
            state = false;
        } else {
            engine::Vec3 leaf = nextPos->position();
            self.setPosition(engine::lerp(self.position(), {leaf.x, leaf.y, leaf.z + 0.5f}, rate));
            // Measured to the leaf itself, while the frog settles 0.5 off it in z. With z settled,
            // 0.51 leaves about 0.1 sideways: 0.25 + 0.01 is just under 0.2601.
            if (engine::distance(self.position(), leaf) < 0.51f) {
                state = false;
                if (auto* g = field()) g->delay();
                if (auto* rig = moveBase ? moveBase->behaviour<game::moveBase>() : nullptr) rig->move();
                else missing("moveBase has no rig");
                if (auto* g = field()) g->gameState(1);
            }
        }
    }
    if (stateFail) {
        self.setPosition(engine::lerp(self.position(), tarPos, rate));
        // Measured to the goal itself, so a failed jump ends about half a unit short of it.
        if (engine::distance(self.position(), tarPos) < 0.51f) {
            stateFail = false;
            if (auto* g = field()) g->gameState(0);
            gameOver = true;
            gameOverAni();
        }
    }
}

void frog::setPos() {
    // Without a leaf 0 the frog stays where it is.
    if (engine::SceneObject* leaf = find("lotusLeaf0"))
        object().setPosition(leaf->position() + engine::Vec3{0, 0, 0.54f});
}

void frog::colorSet() {
    int c = settings().getInt("frogColor");
    engine::SceneObject* mesh = find("frogMesh");
    // The bound of 4 matches the five entries of kFrogColors; any other choice leaves the mesh's
    // colour alone.
    if (!mesh || !mesh->renderer() || c < 0 || c > 4) return;
    mesh->renderer()->material().color = kFrogColors[c];
}

void frog::gameOverAni() {
    engine::SceneObject& self = object();
    // A leaf sinking under a frog already falling splashes twice; the shadow only goes once.
    if (engine::SceneObject* shadow = find("frog_Shadow")) world().destroy(*shadow);
    if (waterRippleObj) world().clone(*waterRippleObj, self.position(), self.rotation()).playSound();
    else missing("waterRippleObj not set");
    if (engine::SceneObject* ripple = find("ripple")) {
        engine::Vec3 p = self.position();
        ripple->setPosition({p.x, p.y + 0.2f, p.z});
    }
    if (engine::Animation* anim = frogObj ? frogObj->animation() : nullptr) anim->play("gameover");
    else missing("frogObj has no animation");
}

}  // namespace game
