#include "engine/core/replay/step_clock.h"

#include <cmath>

namespace engine {

double StepClock::step(double nowSeconds) {
    long long now = std::llround(nowSeconds * rate_);
    long long ticks = started_ ? now - last_ : std::llround(rate_ / 60.0);
    last_ = now;
    started_ = true;
    // Clamped so a stall (a dragged window, a hidden tab, a debugger) is not one huge step.
    if (ticks < 0) ticks = 0;
    if (ticks > longest_) ticks = longest_;
    return static_cast<double>(ticks) / rate_;
}

}  // namespace engine
