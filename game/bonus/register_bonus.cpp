#include "engine/core/behaviour/registry.h"
#include "game/bonus/bonusClose.h"
#include "game/bonus/catchFly.h"
#include "game/bonus/eatNum.h"
#include "game/bonus/mayflyPos.h"
#include "game/bonus/pointAdd.h"

namespace game {

// Behaviour classes of this folder and their class-wide values.
void registerBonus(engine::Registry& registry) {
    registry.add<catchFly>();
    registry.add<mayflyPos>();
    registry.add<pointAdd>();
    registry.add<eatNum>();
    registry.add<bonusClose>();
}

}  // namespace game
