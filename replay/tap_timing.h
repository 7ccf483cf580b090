#pragma once
// How a round was played, as a replay sees it: for each jump, the time from the moment it could be made
// (the frog resting on its leaf with the round running, the next leaf in place, so the right pad known)
// to the press that made it. A person needs a fifth of a second or so to see and press; a program that
// reads the game needs a frame.
#include <vector>

#include "engine/core/engine.h"

namespace game {
class frog;
class moveBase;
}  // namespace game

namespace replay {

// A wait shorter than this is faster than people press.
inline constexpr double kFastTap = 0.1;

struct TapFigures {
    int jumps = 0;     // jumps timed
    int medianMs = 0;  // the middle wait
    int spreadMs = 0;  // between the quarter and three quarters of the waits
    int fastRun = 0;   // the most jumps in a row each faster than kFastTap
};

TapFigures tapFigures(std::vector<double> waits, double fastBelow = kFastTap);

class TapWatch {
public:
    // After every step of the engine.
    void afterStep(engine::Engine& engine);
    // Seconds, in the order of the jumps.
    const std::vector<double>& waits() const { return waits_; }

private:
    game::frog* frog_ = nullptr;
    game::moveBase* rig_ = nullptr;
    bool looked_ = false;  // this scene's frog was looked for
    int num_ = 0;
    double readyAt_ = -1;
    std::vector<double> waits_;
};

}  // namespace replay
