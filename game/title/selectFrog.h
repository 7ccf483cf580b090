#pragma once
// Frog colour button: moves the shared check mark and stores the chosen colour.
#include "engine/core/behaviour/behaviour.h"

namespace game {

class selectFrog : public engine::BehaviourOf<selectFrog> {
public:
    static constexpr const char* kClassName = "selectFrog";

    int colorID = 0;
    engine::ObjRef colorChk;

    void describe(engine::Fields& f) override;

    void onStart() override;
    void onRelease() override;

private:
    engine::Vec3 chkHome{};
};

}  // namespace game
