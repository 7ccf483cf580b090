/*
 * Makes the score behaviours known to the engine's registry, one add call per class.
 */
#include "engine/core/behaviour/registry.h"
#include "game/score/buttonScore.h"
#include "game/score/medalRank.h"
#include "game/score/myScore.h"
#include "game/score/rankWatch.h"
#include "game/score/score.h"
#include "game/score/scoreRank.h"
#include "game/score/scoreUpload.h"
#include "game/score/touchScroll.h"

namespace game {

// Behaviour classes of this folder and their class-wide values.
void registerScore(engine::Registry& registry) {
    registry.add<scoreUpload>();
    registry.add<scoreRank>();
    // Passes the address of a static member, so the value belongs to the class as a whole and not
    // to one scoreRank object.
    registry.addClassValue("scoreRank.nowScore", &scoreRank::nowScore);
    registry.add<touchScroll>();
    registry.add<rankWatch>();
    registry.add<buttonScore>();
    registry.add<myScore>();
    registry.add<score>();
    registry.add<medalRank>();
}

}  // namespace game
