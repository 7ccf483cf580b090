#pragma once
// The engine's one random generator. Same seed, same draws, on every platform.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ULL) { reseed(seed); }
    void reseed(uint64_t seed);
    // Integer in [a, b): b itself is never drawn; returns a when b <= a.
    int range(int a, int b);
    // Float in [a, b]: both bounds can come out.
    float range(float a, float b);
    uint64_t next();
    // The whole generator state, for recording and replaying a round.
    void state(uint64_t out[2]) const {
        out[0] = state_[0];
        out[1] = state_[1];
    }
    void setState(const uint64_t in[2]) {
        state_[0] = in[0];
        state_[1] = in[1];
    }

private:
    uint64_t state_[2]{};
};

}  // namespace engine
