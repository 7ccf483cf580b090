#pragma once
// Slides a picture across its quad, like flowing water. Only the demo scene uses it.
#include "engine/core/behaviour/behaviour.h"

namespace app {

class demoScroll : public engine::BehaviourOf<demoScroll> {
public:
    static constexpr const char* kClassName = "demoScroll";
    engine::Vec3 speed{0.1f, 0.25f, 0};  // texture offset per second (x, y)

    void describe(engine::Fields& f) override { f.field("speed", speed); }
    void onUpdate() override;
};

}  // namespace app
