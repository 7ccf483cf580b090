#pragma once
#include "engine/core/behaviour/behaviour.h"

namespace game {

// Once its object is shown, slides another object down out of view and puts it away, so controls
// that no longer act do not read as live under the panel that replaced them.
class slideAway : public engine::BehaviourOf<slideAway> {
public:
    static constexpr const char* kClassName = "slideAway";

    engine::ObjRef target;
    float drop = 5;        // world units the target travels down
    float duration = 0.4;  // seconds the slide takes

    void describe(engine::Fields& f) override;
    void onStart() override;

private:
    engine::Sequence slide();
};

}  // namespace game
