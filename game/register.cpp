#include "game/register.h"

namespace game {

void registerAll(engine::Registry& registry) {
    (void)registry;
}

}  // namespace game
