#pragma once
// The bonus frog: a tap shoots the tongue at the next fly; runs the bonus clock and adds up the bonus.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class catchFly : public engine::BehaviourOf<catchFly> {
public:
    static constexpr const char* kClassName = "catchFly";

    engine::ObjRef tongueObj;
    engine::ObjRef myScoreObj;
    engine::ObjRef myScore;
    engine::ObjRef timer;
    engine::ObjRef scoreInput;
    bool state = true;
    bool gameOver = false;
    bool scaleBool = false;
    int bonusScore = 0;
    int e = 0;
    int t = 0;
    engine::ObjRef gameOverTitle;
    engine::ObjRef pointObj;
    engine::ObjRef medalRankObj;
    engine::ObjRef closeButton;
    engine::ObjRef starObj;

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;

    void onStart() override;
    void onPress() override;

    // The bonus clock, 10 down to 0, then the tally; started once on this behaviour.
    engine::Sequence timerSet();
    void bonusStart();

private:
    engine::Sequence scaleSet();
    engine::Sequence scoreCal();
    void setText(const engine::ObjRef& label, const std::string& text);
};

}  // namespace game
