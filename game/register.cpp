/*
 * Passes one registry through the registration functions of five folders.
 */
#include "game/register.h"

namespace game {

// Declared here by hand, so a definition with another signature shows only when linking.
void registerRound(engine::Registry& registry);
void registerTitle(engine::Registry& registry);
void registerBonus(engine::Registry& registry);
void registerScore(engine::Registry& registry);
void registerFx(engine::Registry& registry);

void registerAll(engine::Registry& registry) {
    registerRound(registry);
    registerTitle(registry);
    registerBonus(registry);
    registerScore(registry);
    registerFx(registry);
}

}  // namespace game
