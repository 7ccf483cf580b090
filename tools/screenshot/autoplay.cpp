/*
 * Reads from the world which leaf the frog jumps at next and which pad reaches it, then acts as
 * the player before each step. Autoplay queues script taps and counts landings, while PadPresser
 * sends presses straight to the input. Both keep state between calls and expect one call per
 * frame, ahead of the step.
 */
#include "tools/screenshot/autoplay.h"

#include <cmath>

#include "game/round/frog.h"
#include "game/round/moveBase.h"

namespace shots {

NextJump nextJump(const engine::World& world) {
    NextJump next;
    const engine::SceneObject* frogObject = world.findActive("frog");
    const engine::SceneObject* rigObject = world.findActive("moveBase");
    const game::frog* f = frogObject ? frogObject->behaviour<game::frog>() : nullptr;
    const game::moveBase* rig = rigObject ? rigObject->behaviour<game::moveBase>() : nullptr;
    if (!f || !rig || !rig->start || f->state || f->stateFail || f->gameOver) return next;
    next.leaf = f->num;
    const engine::SceneObject* leaf = world.findActive("lotusLeaf" + std::to_string(next.leaf));
    if (!leaf) return next;
    float dx = leaf->position().x - frogObject->position().x;
    next.ready = true;
    // A leaf more than 0.5 to the right wants pad1, more than 0.5 to the left pad3, anything
    // between pad2; exactly 0.5 is still pad2.
    next.pad = dx > 0.5f ? "pad1" : dx < -0.5f ? "pad3" : "pad2";
    next.wrongPad = next.pad == "pad2" ? "pad1" : "pad2";
    return next;
}

void Autoplay::beforeFrame(headless::Run& run) {
    if (done_ >= landings_ && (!thenMiss_ || missed_)) return;
    long long frame = run.engine().frame() + 1;
    if (frame - lastTap_ < 3) return;
    NextJump next = nextJump(run.world());
    if (next.leaf < 0) return;
    // A new leaf number counts as a landing; the first number read only sets the start, so leaves
    // 1, 2, 3 make two landings.
    if (next.leaf != lastNum_ && lastNum_ >= 0) ++done_;
    lastNum_ = next.leaf;
    if (!next.ready) return;
    bool miss = done_ >= landings_;
    if (miss && (!thenMiss_ || missed_)) return;
    // The miss goes across the frog, as a player's slip does.
    if (miss) next.pad = next.pad == "pad1" ? "pad3" : "pad1";
    missed_ = miss;
    headless::ScriptLine tap;
    tap.frame = frame;
    tap.command = "tap";
    tap.args = {next.pad};
    run.addLine(tap);
    lastTap_ = frame;
}

void PadPresser::beforeFrame(headless::Run& run) {
    engine::Input& input = run.engine().input();
    if (holding_) {
        // Released where it was pressed: at_ is not written again while holding.
        input.pointerUp(at_);
        holding_ = false;
        return;
    }
    NextJump next = nextJump(run.world());
    if (next.ready && run.pointOn(next.pad, at_)) {
        input.pointerDown(at_);
        holding_ = true;
    }
}

}  // namespace shots
