#pragma once
// Title scene controller: fits the cameras, picks title or bonus mode, handles the back key.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class startSet : public engine::BehaviourOf<startSet> {
public:
    static constexpr const char* kClassName = "startSet";

    engine::ObjRef myScore;
    engine::ObjRef btn_Start;
    engine::ObjRef btn_ScoreRank;
    engine::ObjRef btn_BestScoreRank;
    engine::ObjRef frogObj;
    engine::ObjRef mayfly3D;
    engine::ObjRef mayflyPos;
    engine::ObjRef loadPanelObj;
    engine::ObjRef titleObj;
    engine::ObjRef titleRankObj;
    engine::ObjRef selectBoard;
    engine::ObjRef snow;
    engine::ObjRef scoreCam;
    // 1 once a tall screen (width / height at most 0.5) has been seen; kept for the whole run.
    static thread_local int screenState;

    void describe(engine::Fields& f) override;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    // The bonus game's opening panel, then the bonus clock; started on this controller.
    engine::Sequence loadPanel();

private:
    void ResolutionSet();
    void fitBoardToColumn(engine::Camera& boardCam, float ratio);
    void titleMode();
    void bonusMode();
    void bonusPlay();
    void show(const engine::ObjRef& o, const char* field, bool active);
};

}  // namespace game
