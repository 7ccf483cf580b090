#pragma once
// Every behaviour class of the game and its class-wide values.
#include "engine/core/behaviour/registry.h"

namespace game {
void registerAll(engine::Registry& registry);
}
