#pragma once
// Widens one camera's view on tall screens.
#include "engine/core/behaviour/behaviour.h"

namespace game {

class U_ScreenSizeSet : public engine::BehaviourOf<U_ScreenSizeSet> {
public:
    static constexpr const char* kClassName = "U_ScreenSizeSet";

    engine::ObjRef mainCamera;
    float width = 0;
    float height = 0;

    void describe(engine::Fields& f) override;

    void onStart() override;
};

}  // namespace game
