#include "engine/core/behaviour/registry.h"

namespace game {

// Behaviour classes of this folder and their class-wide values.
void registerTitle(engine::Registry& registry) {
    (void)registry;
}

}  // namespace game
