#pragma once
// The "+1" that rises from a caught fly and counts it on the eat counter.
#include "engine/core/behaviour/behaviour.h"

namespace game {

class pointAdd : public engine::BehaviourOf<pointAdd> {
public:
    static constexpr const char* kClassName = "pointAdd";

    engine::ObjRef eatNumObj;

    void describe(engine::Fields& f) override;
    void onStart() override;
    void onUpdate() override;

private:
    engine::Sequence del();
};

}  // namespace game
