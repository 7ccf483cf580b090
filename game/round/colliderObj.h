#pragma once
#include "engine/core/behaviour/behaviour.h"

namespace game {

// Remembers the last object whose collider came into this trigger.
class colliderObj : public engine::BehaviourOf<colliderObj> {
public:
    static constexpr const char* kClassName = "colliderObj";

    engine::ObjRef conObj;

    void describe(engine::Fields& f) override { f.field("conObj", conObj); }
    void onTriggerEnter(engine::SceneObject& other) override { conObj = &other; }
};

}  // namespace game
