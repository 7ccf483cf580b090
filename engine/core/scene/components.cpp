#include "engine/core/scene/components.h"

#include <algorithm>

namespace engine {

Material& MeshRenderer::material() {
    if (!instanced_) {
        shared_ = std::make_shared<Material>(*shared_);
        shared_->name += " (Instance)";
        instanced_ = true;
    }
    return *shared_;
}

void Animation::play(const std::string& name) {
    if (!clips.count(name)) return;
    for (auto& p : playing_)
        if (p.name == name) { p.time = 0; return; }
    playing_.push_back({name, 0});
}

float Animation::speed(const std::string& name) const {
    auto it = speeds_.find(name);
    return it == speeds_.end() ? 1.0f : it->second;
}

bool Animation::isPlaying(const std::string& name) const {
    return std::any_of(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.name == name; });
}

}  // namespace engine
