#pragma once
#include "engine/core/behaviour/behaviour.h"

namespace game {

// A close control: releasing it removes its object.
class touchClose : public engine::BehaviourOf<touchClose> {
public:
    static constexpr const char* kClassName = "touchClose";

    bool state = true;

    void describe(engine::Fields& f) override;
    void onRelease() override;

private:
    engine::Sequence scaleAni();
};

}  // namespace game
