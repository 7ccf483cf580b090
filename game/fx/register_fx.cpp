/*
 * Adds the nine behaviour classes of this folder to the registry handed in, one call per class.
 * Nothing here scans for classes, so a new behaviour needs both its include and its own add call.
 */
#include "engine/core/behaviour/registry.h"
#include "game/fx/cueSound.h"
#include "game/fx/easy_sprite_zaq.h"
#include "game/fx/panelScale.h"
#include "game/fx/screenAnchor.h"
#include "game/fx/slideAway.h"
#include "game/fx/textureCaption.h"
#include "game/fx/touchClose.h"
#include "game/fx/waterScroll.h"
#include "game/fx/wideView.h"

namespace game {

// Behaviour classes of this folder and their class-wide values.
void registerFx(engine::Registry& registry) {
    registry.add<easy_sprite_zaq>();
    registry.add<waterScroll>();
    registry.add<panelScale>();
    registry.add<touchClose>();
    registry.add<screenAnchor>();
    registry.add<textureCaption>();
    registry.add<cueSound>();
    registry.add<slideAway>();
    registry.add<wideView>();
}

}  // namespace game
