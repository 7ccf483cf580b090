#pragma once
// One number for the state a round has reached: what a replay on another build must arrive at too.
// Covers the scene's objects (names, activity, transforms, texts), class-wide values and the generator;
// does not cover objects kept across loads, ids, materials or settings, which the device adds to.
#include <cstdint>

namespace engine {

class Engine;

uint64_t stateHash(Engine& engine);

}  // namespace engine
