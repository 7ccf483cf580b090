#include "engine/core/random.h"

namespace engine {
namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
}  // namespace

void Random::reseed(uint64_t seed) {
    state_[0] = splitmix(seed);
    state_[1] = splitmix(seed);
}

// xorshift128+: small, fast and identical everywhere.
uint64_t Random::next() {
    uint64_t s1 = state_[0];
    const uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return state_[1] + s0;
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = next();
    while (r >= limit);
    return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float Random::range(float a, float b) {
    // 24 bits over [0, 2^24 - 1] so that both ends can be hit exactly.
    uint32_t bits = static_cast<uint32_t>(next() >> 40);
    float t = static_cast<float>(bits) / 16777215.0f;
    return a + (b - a) * t;
}

}  // namespace engine
