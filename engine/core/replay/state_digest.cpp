/*
 * Boils a round's state down to a digest that two runs can compare. Each object is mixed into a
 * hash of its own, which then goes both into the overall hash and into the group its name picks.
 * Mixing depends on order: the scene index, the objects in the world's order, the class-wide
 * values, then the generator. Floats go in by their bits, so 0.0 and -0.0 count as different.
 */
#include "engine/core/replay/state_digest.h"

#include <cstring>
#include <string_view>
#include <variant>

#include "engine/core/engine.h"

namespace engine {
namespace {
// Word at a time: a replay checks it at every checkpoint, the game before every recorded frame.
struct Mix {
    uint64_t h = 0x9E3779B97F4A7C15ULL;
    void u64(uint64_t v) {
        h ^= v;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    void f(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u64(u);
    }
    void vec(const Vec3& v) {
        uint32_t x, y, z;
        std::memcpy(&x, &v.x, 4);
        std::memcpy(&y, &v.y, 4);
        std::memcpy(&z, &v.z, 4);
        u64(static_cast<uint64_t>(x) << 32 | y);
        u64(z);
    }
    // The length goes in first, so a tail padded with zero bytes does not read as a longer text.
    // An 11-byte name mixes three words: 11, its first 8 bytes, and its last 3 padded to 8.
    void text(std::string_view s) {
        u64(s.size());
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            u64(w);
        }
        if (i < s.size()) {
            uint64_t w = 0;
            std::memcpy(&w, s.data() + i, s.size() - i);
            u64(w);
        }
    }
};

// Xors all eight bytes of the hash into one, so each still counts: 0x0102 gives 0x03.
uint8_t fold8(uint64_t h) {
    h ^= h >> 32;
    h ^= h >> 16;
    h ^= h >> 8;
    return static_cast<uint8_t>(h);
}
}  // namespace

size_t digestGroup(const char* name, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
    return (h ^ (h >> 16)) % StateDigest::kGroups;
}

void digestState(Engine& engine, StateDigest& out) {
    Mix all;
    std::array<uint64_t, StateDigest::kGroups> groups{};
    all.u64(static_cast<uint64_t>(static_cast<int64_t>(engine.sceneIndex())));
    uint32_t objects = 0;
    for (const auto& o : engine.world().objects()) {
        if (o->isTemplate() || o->persistent() || o->destroyPending()) continue;
        Mix one;
        const std::string& name = o->name();
        one.text(name);
        one.u64(o->activeSelf() ? 1 : 0);
        one.vec(o->localPosition());
        Quat q = o->localRotation();
        one.f(q.x), one.f(q.y), one.f(q.z), one.f(q.w);
        one.vec(o->localScale());
        if (o->label()) one.text(o->label()->text);
        all.u64(one.h);
        uint64_t& g = groups[digestGroup(name.data(), name.size())];
        // Multiplying before adding makes the order within a group count; a plain sum would miss
        // two objects trading places.
        g = g * 0x100000001B3ULL + one.h;
        ++objects;
    }
    out.objects = objects;
    for (size_t k = 0; k < groups.size(); ++k) out.groups[k] = fold8(groups[k]);
    out.valueCount = 0;
    for (const auto& [name, value] : engine.registry().classValues()) {
        int64_t v = std::visit(
            [](auto* p) -> int64_t {
                using T = std::remove_pointer_t<decltype(p)>;
                if constexpr (std::is_same_v<T, float>) {
                    uint32_t u;
                    std::memcpy(&u, p, 4);
                    // Widened without a sign: -1.0f is kept as 3212836864, not as a negative
                    // number.
                    return u;
                } else {
                    return static_cast<int64_t>(*p);
                }
            },
            value.ptr);
        all.u64(static_cast<uint64_t>(v));
        // The hash takes in every value, the list only the first 16, so a difference past those
        // shows in the hash alone.
        if (out.valueCount < out.values.size()) out.values[out.valueCount++] = v;
    }
    uint64_t state[2];
    engine.random().state(state);
    all.u64(state[0]);
    all.u64(state[1]);
    Mix gen;
    gen.u64(state[0]);
    gen.u64(state[1]);
    out.generator = static_cast<uint32_t>(gen.h ^ (gen.h >> 32));
    out.hash = all.h;
}

}  // namespace engine
