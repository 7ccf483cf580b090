/*
 * Times how long each jump came after the frog was ready, and condenses the waits into a few
 * figures. TapWatch looks at the engine after a step and appends waits in jump order, keeping them
 * across scene changes. tapFigures works on its own copy, because it counts fast runs in that
 * order before sorting for the quantiles.
 */
#include "replay/tap_timing.h"

#include <algorithm>
#include <cmath>

#include "game/round/frog.h"
#include "game/round/moveBase.h"

namespace replay {
namespace {

constexpr int kRoundScene = 1;

int ms(double seconds) { return static_cast<int>(std::lround(seconds * 1000)); }

// The wait at fraction q of the sorted waits, between neighbours.
double at(const std::vector<double>& sorted, double q) {
    // Needs at least one wait, as size() - 1 would wrap on none. With four waits and q = 0.25, pos
    // is 0.75: three quarters of the way from the first to the second.
    double pos = q * static_cast<double>(sorted.size() - 1);
    size_t lo = static_cast<size_t>(pos);
    size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - static_cast<double>(lo));
}

}  // namespace

TapFigures tapFigures(std::vector<double> waits, double fastBelow) {
    TapFigures f;
    f.jumps = static_cast<int>(waits.size());
    if (waits.empty()) return f;
    int run = 0;
    for (double w : waits) {
        run = w < fastBelow ? run + 1 : 0;
        f.fastRun = std::max(f.fastRun, run);
    }
    std::sort(waits.begin(), waits.end());
    f.medianMs = ms(at(waits, 0.5));
    f.spreadMs = ms(at(waits, 0.75) - at(waits, 0.25));
    return f;
}

void TapWatch::afterStep(engine::Engine& eng) {
    if (eng.sceneFrame() == 0) {
        // A scene was built in this step: the last one's objects are gone.
        frog_ = nullptr;
        rig_ = nullptr;
        looked_ = false;
        readyAt_ = -1;
        return;
    }
    if (!looked_) {
        // Set before the lookup, so a scene without a frog is not searched again on every step.
        looked_ = true;
        if (eng.sceneIndex() != kRoundScene) return;
        engine::SceneObject* f = eng.world().findActive("frog");
        engine::SceneObject* r = eng.world().findActive("moveBase");
        frog_ = f ? f->behaviour<game::frog>() : nullptr;
        rig_ = r ? r->behaviour<game::moveBase>() : nullptr;
        // The starting value is the baseline; only a later change counts as a jump.
        if (frog_) num_ = frog_->num;
    }
    if (!frog_ || !rig_) return;
    double now = eng.elapsed();
    if (frog_->num != num_) {
        // The press of this frame made a jump.
        if (readyAt_ >= 0) waits_.push_back(now - readyAt_);
        num_ = frog_->num;
        readyAt_ = -1;
    }
    // Ready at 2.0 and jumping at 2.3 records 0.3; losing rest without a jump drops the wait.
    bool resting = rig_->start && !frog_->state && !frog_->stateFail && !frog_->gameOver;
    if (!resting) readyAt_ = -1;
    else if (readyAt_ < 0) readyAt_ = now;
}

}  // namespace replay
