#pragma once
// Title scene controller: fits the cameras, picks title or bonus mode, handles the back key.
#include "engine/core/behaviour/behaviour.h"

namespace game {

class startSet : public engine::BehaviourOf<startSet> {
public:
    static constexpr const char* kClassName = "startSet";
    // 1 once a tall screen (width / height at most 0.5) has been seen; kept for the whole run.
    static int screenState;
};

}  // namespace game
