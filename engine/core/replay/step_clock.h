#pragma once
// Turns a platform's clock readings into whole-tick frame steps, so that every step the engine takes can
// be recorded exactly and played again. Rounding is against the running total, so time does not drift.
#include <cstdint>

namespace engine {

class StepClock {
public:
    explicit StepClock(uint32_t ticksPerSecond = 1000, uint32_t longestTicks = 100)
        : rate_(ticksPerSecond), longest_(longestTicks) {}
    // The step for a frame that starts at `nowSeconds`; the first frame takes a sixtieth of a second.
    double step(double nowSeconds);
    uint32_t ticksPerSecond() const { return rate_; }

private:
    uint32_t rate_, longest_;
    long long last_ = 0;
    bool started_ = false;
};

}  // namespace engine
