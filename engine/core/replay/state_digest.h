#pragma once
// The state a round has reached, in a few numbers a recording can carry at its checkpoints: one hash of
// everything, and parts that say where two states part ways (which objects, the class-wide values, the
// generator). Covers what stateHash covers; does not cover objects kept across loads, ids, materials,
// behaviour fields or settings.
#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

class Engine;

struct StateDigest {
    static constexpr size_t kGroups = 16;
    static constexpr size_t kMaxValues = 16;
    uint64_t hash = 0;
    uint32_t objects = 0;  // objects counted
    // Objects fall into groups by name; each group's byte folds its objects' state.
    std::array<uint8_t, kGroups> groups{};
    uint32_t generator = 0;
    // Class-wide values in the registry's order (ints as they are, floats by their bits, bools 0 or 1).
    uint32_t valueCount = 0;
    std::array<int64_t, kMaxValues> values{};

    bool operator==(const StateDigest&) const = default;
};

void digestState(Engine& engine, StateDigest& out);
// The group an object of this name counts in.
size_t digestGroup(const char* name, size_t length);

}  // namespace engine
