/*
 * Folds the engine's state into one running 64-bit value: scene index, the objects that pass the
 * filter, class values, then the generator's two words. Each step starts from the previous result,
 * so the order in which objects and values are visited counts as much as their contents.
 */
#include "engine/core/replay/state_hash.h"

#include <cstring>
#include <string_view>
#include <variant>

#include "engine/core/engine.h"

namespace engine {
namespace {
// FNV-1a, 64 bits: simple and the same everywhere.
struct Fnv {
    uint64_t h = 0xcbf29ce484222325ULL;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ULL;
    }
    // The length goes in first, so neighbouring texts cannot trade characters: "ab", "c" and "a",
    // "bc" feed different bytes.
    void text(std::string_view s) {
        uint64_t n = s.size();
        bytes(&n, sizeof n);
        bytes(s.data(), s.size());
    }
    // Takes the bit pattern, unrounded, so 0.0 and -0.0 count as different.
    void f(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        bytes(&u, 4);
    }
    void vec(const Vec3& v) { f(v.x), f(v.y), f(v.z); }
};
}  // namespace

uint64_t stateHash(Engine& engine) {
    Fnv h;
    int scene = engine.sceneIndex();
    h.bytes(&scene, sizeof scene);
    for (const auto& o : engine.world().objects()) {
        if (o->isTemplate() || o->persistent() || o->destroyPending()) continue;
        h.text(o->name());
        unsigned char active = o->activeSelf() ? 1 : 0;
        h.bytes(&active, 1);
        h.vec(o->localPosition());
        Quat q = o->localRotation();
        h.f(q.x), h.f(q.y), h.f(q.z), h.f(q.w);
        h.vec(o->localScale());
        if (o->label()) h.text(o->label()->text);
    }
    for (const auto& [name, value] : engine.registry().classValues()) {
        h.text(name);
        std::visit([&](auto* p) { h.bytes(p, sizeof *p); }, value.ptr);
    }
    uint64_t state[2];
    engine.random().state(state);
    h.bytes(state, sizeof state);
    return h.h;
}

}  // namespace engine
