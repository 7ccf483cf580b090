/*
 * Gives a renderer its own copy of a shared material on demand, and keeps a list of running clips
 * with one entry per name.
 */
#include "engine/core/scene/components.h"

#include <algorithm>

#include "engine/core/sequence/pool_allocator.h"

namespace engine {

Material& MeshRenderer::material() {
    if (!instanced_) {
        // Copies the shared material's current values, then repoints only this renderer; the
        // others keep the old one.
        shared_ = std::allocate_shared<Material>(PoolAllocator<Material>(pool_), *shared_);
        shared_->name += " (Instance)";
        instanced_ = true;
    }
    return *shared_;
}

void Animation::play(const std::string& name) {
    if (!clips.count(name)) return;
    for (auto& p : playing_)
        if (p.name == name) {
            // A clip that is already running rewinds instead of getting a second entry.
            p.time = 0;
            return;
        }
    playing_.push_back({name, 0});
}

void Animation::setSpeed(const std::string& name, float speed) {
    if (auto it = clips.find(name); it != clips.end()) it->second.speed = speed;
}

float Animation::speed(const std::string& name) const {
    auto it = clips.find(name);
    return it == clips.end() ? 1.0f : it->second.speed;
}

bool Animation::isPlaying(const std::string& name) const {
    return std::any_of(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.name == name; });
}

}  // namespace engine
