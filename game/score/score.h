#pragma once
// Round score tally: turns leaves, time and bonus points into the round score, stores it and shows it.
#include "engine/core/behaviour/behaviour.h"

namespace game {

class score : public engine::BehaviourOf<score> {
public:
    static constexpr const char* kClassName = "score";

    engine::ObjRef timeScoreObj;
    int bonusScore = 0;
    engine::ObjRef scoreInput;
    engine::ObjRef scoreBonus;
    int totalJump = 0;
    int totalJumpI = 0;
    float totalTime = 0;
    int resScore = 0;
    int addScore = 0;

    void describe(engine::Fields& f) override;

    void onStart() override;

    engine::Sequence scoreCal();

    // Distance bonus rate for n = leaf counter - 3.
    static int rate(int n);

private:
    float clockSeconds();
};

}  // namespace game
