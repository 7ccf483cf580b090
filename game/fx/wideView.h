#pragma once
#include "engine/core/behaviour/behaviour.h"

namespace game {

// In a window wider than a 9:16 phone (a tablet, a desktop window) a camera shows its panels larger:
// its view's half height becomes `size`, the top of its view kept at `top`, so that its words stay as
// readable across the game's column as across a phone.
class wideView : public engine::BehaviourOf<wideView> {
public:
    static constexpr const char* kClassName = "wideView";

    float size = 0;  // editor values; 0 leaves the camera as it is
    float top = 0;

    void describe(engine::Fields& f) override;
    void onCreate() override;
};

}  // namespace game
