#pragma once
// One fly of the bonus swarm: hovers by heading for three nearby random points in turn.
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class mayflyPos : public engine::BehaviourOf<mayflyPos> {
public:
    static constexpr const char* kClassName = "mayflyPos";

    float speed = 1;
    std::vector<engine::Vec3> pos;
    int nextPos = 0;

    void describe(engine::Fields& f) override;
    void onStart() override;
    void onUpdate() override;

private:
    void posReset();
    engine::Sequence timeChange();
};

}  // namespace game
