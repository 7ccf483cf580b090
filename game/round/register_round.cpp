/*
 * Hands the round's nine behaviour types to the engine's registry, so that a single call makes
 * them all known to it.
 */
#include "engine/core/behaviour/registry.h"
#include "game/round/button.h"
#include "game/round/colliderObj.h"
#include "game/round/frog.h"
#include "game/round/frogEmo.h"
#include "game/round/insect.h"
#include "game/round/item.h"
#include "game/round/lotusLeaf.h"
#include "game/round/lotusLeafCreat.h"
#include "game/round/moveBase.h"

namespace game {

// Behaviour classes of this folder and their class-wide values.
void registerRound(engine::Registry& registry) {
    registry.add<lotusLeafCreat>();
    registry.add<frog>();
    registry.add<button>();
    registry.add<moveBase>();
    registry.add<lotusLeaf>();
    registry.add<frogEmo>();
    registry.add<item>();
    registry.add<insect>();
    registry.add<colliderObj>();
    // Registered by address, which needs a static member; score::onStart reads this same counter
    // as its jump total.
    registry.addClassValue("lotusLeafCreat.i", &lotusLeafCreat::i);
}

}  // namespace game
