#pragma once
#include "engine/core/behaviour/behaviour.h"

namespace game {

// The ranking list: dragged up and down with the finger once loaded, snapped back in range on release.
class touchScroll : public engine::BehaviourOf<touchScroll> {
public:
    static constexpr const char* kClassName = "touchScroll";

    engine::ObjRef targetMoveObj;
    engine::Vec3 defPos{};
    bool state = false;
    bool rankLoad = false;

    void describe(engine::Fields& f) override;

    void onStart() override;
    void onPress() override;
    void onRelease() override;
    void onUpdate() override;

    engine::Sequence drag();

private:
    void syncTouchArea();
};

}  // namespace game
