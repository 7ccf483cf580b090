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
    int rows = 300;  // rows of the loaded board; a short list cannot be pushed out of view

    void describe(engine::Fields& f) override;

    void onStart() override;
    void onPress() override;
    void onRelease() override;
    void onUpdate() override;

    engine::Sequence drag();
    // Back at the first row, as a freshly opened board starts.
    void showFromTop() { object().setPosition(defPos); }

private:
    void syncTouchArea();
    float highest() const;
};

}  // namespace game
