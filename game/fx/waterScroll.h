#pragma once
#include "engine/core/behaviour/behaviour.h"
#include "engine/core/math/vec.h"

namespace game {

// Makes the water flow by sliding its texture at a steady rate.
class waterScroll : public engine::BehaviourOf<waterScroll> {
public:
    static constexpr const char* kClassName = "waterScroll";

    float speedScroll = 1;
    float setValueX = 0.1f;
    float setValueY = 0.1f;
    engine::Vec2 offset{0, 0};

    void describe(engine::Fields& f) override;
    void onStart() override;
    void onUpdate() override;
};

}  // namespace game
