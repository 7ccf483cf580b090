#pragma once
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/math/vec.h"

namespace game {

// An insect that now and then flies across the side of the pond and rests at the far side.
class insect : public engine::BehaviourOf<insect> {
public:
    static constexpr const char* kClassName = "insect";

    engine::SharedTexts insectTexture;  // shared with the template
    engine::Vec3 tarPos{0, 0, 0};
    engine::Vec3 defScale{0, 0, 0};
    bool move = false;
    bool posSet = true;
    int x1 = 0;
    int x2 = 0;

    void describe(engine::Fields& f) override;
    void onStart() override;
    void onUpdate() override;

private:
    engine::Sequence setPos();
    void startFlight();
};

}  // namespace game
