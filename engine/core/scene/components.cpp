/*
 * Gives a renderer its own material copy on first use, and keeps which clips of an animation play
 * and at what speed. Copy names are cached in the material and handed on to its copies, so a copy
 * made in play need not build text. The playing and speed lists point at names inside the clip
 * map, so their entries must not outlive it.
 */
#include "engine/core/scene/components.h"

#include <algorithm>

#include "engine/core/sequence/pool_allocator.h"

namespace engine {

const SharedText& Material::instanceName() {
    // instanceOf_ is the name the cached text was made from; after a rename both cached names are
    // stale, so the deeper one is dropped too.
    if (instanceName_.empty() || !(instanceOf_ == name)) {
        instanceName_ = name + " (Instance)";
        instanceOf_ = name;
        copyInstanceName_ = SharedText();
    }
    return instanceName_;
}

void Material::nameCopies() {
    instanceName();
    if (copyInstanceName_.empty()) copyInstanceName_ = instanceName_ + " (Instance)";
}

Material& MeshRenderer::material() {
    if (!instanced_) {
        // Held until the copy is named: this renderer may have been the shared material's last owner.
        const std::shared_ptr<Material> source = shared_;
        Material& from = *source;
        const SharedText& name = from.instanceName();
        shared_ = std::allocate_shared<Material>(PoolAllocator<Material>(pool_), from);
        shared_->name = name;
        // The copy's own copies (a clone of this object makes one) take the name made for them at load.
        shared_->instanceOf_ = name;
        // Empty if nameCopies() never ran on the source; instanceName() then builds the text when
        // first asked.
        shared_->instanceName_ = from.copyInstanceName_;
        shared_->copyInstanceName_ = SharedText();
        instanced_ = true;
    }
    return *shared_;
}

const Animation::Clips& Animation::clips() const {
    static const Clips none;
    return clips_ ? *clips_ : none;
}

void Animation::setClips(Clips clips) {
    // Both lists point at key texts of the old map, so they are emptied before it may be freed.
    playing_.clear();
    speeds_.clear();
    clips_ = std::make_shared<const Clips>(std::move(clips));
}

void Animation::usePool(FramePool* pool) {
    playing_ = PlayingList(PoolAllocator<Playing>(pool));
    speeds_ = decltype(speeds_)(PoolAllocator<Speed>(pool));
}

void Animation::play(const std::string& name) {
    auto it = clips().find(name);
    if (it == clips().end()) return;
    for (auto& p : playing_)
        if (p.name() == name) {
            p.time = 0;
            return;
        }
    // Points at the map's key, not at the caller's `name`, which may not live as long.
    playing_.push_back({&it->first, 0});
}

void Animation::setSpeed(const std::string& name, float speed) {
    auto it = clips().find(name);
    if (it == clips().end()) return;
    for (auto& s : speeds_)
        if (s.clip == &it->first) {
            s.speed = speed;
            return;
        }
    speeds_.push_back({&it->first, speed});
}

float Animation::speed(const std::string& name) const {
    for (const auto& s : speeds_)
        if (*s.clip == name) return s.speed;
    return 1.0f;
}

bool Animation::isPlaying(const std::string& name) const {
    return std::any_of(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.name() == name; });
}

}  // namespace engine
