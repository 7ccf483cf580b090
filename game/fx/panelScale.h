#pragma once
#include "engine/core/behaviour/behaviour.h"
#include "engine/core/math/vec.h"

namespace game {

// Pops a panel in from a fifth of its size, holds it, then sends it back to its resting place.
class panelScale : public engine::BehaviourOf<panelScale> {
public:
    static constexpr const char* kClassName = "panelScale";

    engine::Vec3 defPos{0, 0, 0};
    engine::Vec3 defScale{0, 0, 0};

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;
    void onStart() override;

    void setActive();

private:
    engine::Sequence scaleAni();
};

}  // namespace game
