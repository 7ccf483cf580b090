/*
 * Adds the title behaviours to the registry and gives it access to two values that belong to a
 * class, not an instance.
 */
#include "engine/core/behaviour/registry.h"
#include "game/title/AdmobManager.h"
#include "game/title/U_ScreenSizeSet.h"
#include "game/title/buttonStart.h"
#include "game/title/selectFrog.h"
#include "game/title/soundSet.h"
#include "game/title/startSet.h"

namespace game {

// Behaviour classes of this folder and their class-wide values.
void registerTitle(engine::Registry& registry) {
    registry.add<startSet>();
    registry.add<buttonStart>();
    registry.add<U_ScreenSizeSet>();
    registry.add<selectFrog>();
    registry.add<soundSet>();
    registry.add<AdmobManager>();
    // Both values are thread_local, so these addresses belong to the thread that runs the
    // registration.
    registry.addClassValue("startSet.screenState", &startSet::screenState);
    registry.addClassValue("AdmobManager.createState", &AdmobManager::createState);
}

}  // namespace game
