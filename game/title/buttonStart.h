#pragma once
// Start pad: a release leaves for the round scene half a second later.
#include "engine/core/behaviour/behaviour.h"

namespace game {

class buttonStart : public engine::BehaviourOf<buttonStart> {
public:
    static constexpr const char* kClassName = "buttonStart";

    int ID = 0;
    engine::Vec3 defScale{1, 1, 1};

    void describe(engine::Fields& f) override;

    void onStart() override;
    void onPress() override;
    void onRelease() override;

    engine::Sequence delay();
};

}  // namespace game
