#include "game/title/startSet.h"

namespace game {

int startSet::screenState = 0;

}  // namespace game
