#pragma once
// Plays the round well for a number of landings: reads the next leaf and taps the pad that reaches it;
// then leaves the frog alone, or sends it the wrong way.
#include <string>

#include "tools/headless_runner/runner.h"

namespace shots {

// What a player reads off the round: whether the frog waits for a jump, the leaf it jumps at next, and the
// pad that reaches that leaf (and one that does not).
struct NextJump {
    bool ready = false;
    int leaf = -1;
    std::string pad, wrongPad;
};
NextJump nextJump(const engine::World& world);

class Autoplay {
public:
    explicit Autoplay(int landings, bool thenMiss = false) : landings_(landings), thenMiss_(thenMiss) {}
    // Before each frame: queues a tap on the right pad when the frog is ready to jump.
    void beforeFrame(headless::Run& run);
    int landingsDone() const { return done_; }

private:
    int landings_;
    bool thenMiss_;
    bool missed_ = false;
    int done_ = 0;
    long long lastTap_ = -10;
    int lastNum_ = -1;
};

// Plays the round as a thumb on the screen would, straight through the input: presses the pad that reaches
// the next leaf and lets go on the next frame. Allocates nothing of its own, so that counting allocations
// counts the game's alone.
class PadPresser {
public:
    // Before each frame.
    void beforeFrame(headless::Run& run);

private:
    bool holding_ = false;
    engine::Vec2 at_{};
};

}  // namespace shots
