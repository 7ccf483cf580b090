#pragma once
// Medal picture for a score's band; a score below the lowest band removes the medal.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class medalRank : public engine::BehaviourOf<medalRank> {
public:
    static constexpr const char* kClassName = "medalRank";

    // 0: the device best, 1: the ranking row being built, 2: the last score.
    int type = 0;
    std::vector<std::string> medal;
    int readScore = 0;
    int num = 0;

    void describe(engine::Fields& f) override;

    void onStart() override;

    engine::Sequence loadMedal();

    // Band index for a score, or -1 below the lowest band.
    static int band(long long score);
};

}  // namespace game
