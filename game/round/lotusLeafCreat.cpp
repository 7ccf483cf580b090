#include "game/round/lotusLeafCreat.h"

namespace game {

int lotusLeafCreat::i = 0;

}  // namespace game
