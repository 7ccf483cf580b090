#pragma once
// The close button at the end of the bonus game: takes the player back to the title screen.
#include "engine/core/behaviour/behaviour.h"

namespace game {

class bonusClose : public engine::BehaviourOf<bonusClose> {
public:
    static constexpr const char* kClassName = "bonusClose";

    engine::Vec3 defScale;

    void describe(engine::Fields& f) override;
    void onStart() override;
    void onPress() override;
    void onRelease() override;
};

}  // namespace game
