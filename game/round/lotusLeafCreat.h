#pragma once
// Lays out the pond: opening leaves, one new leaf per landing, the difficulty schedule.
#include "engine/core/behaviour/behaviour.h"

namespace game {

class lotusLeafCreat : public engine::BehaviourOf<lotusLeafCreat> {
public:
    static constexpr const char* kClassName = "lotusLeafCreat";
    // Number given to the next leaf placed; 4 + landings once play begins.
    static int i;
};

}  // namespace game
