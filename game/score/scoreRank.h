#pragma once
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

// A ranking button: opens the weekly or the best board (reads the list and builds its rows), or closes it.
class scoreRank : public engine::BehaviourOf<scoreRank> {
public:
    static constexpr const char* kClassName = "scoreRank";

    int btnID = 0;
    engine::ObjRef rankViewObj;
    engine::ObjRef rankNameObj;
    engine::ObjRef rankJumpObj;
    engine::ObjRef rankScoreObj;
    std::string rankView;
    std::string rankName;
    std::string rankJump;
    std::string rankScore;
    engine::ObjRef mainTitleObj;
    engine::ObjRef rankTitleObj;
    std::vector<std::string> rankTitleTex;
    engine::ObjRef highScoreObj;
    engine::ObjRef startBtnObj;
    engine::ObjRef closeBtnObj;
    engine::ObjRef selectFrog;
    engine::ObjRef hideScoreMenuObj;
    engine::ObjRef scoreBGbar;
    float scoreBGbarSetY = 2.2f;
    engine::Vec3 defScale{1, 1, 1};
    bool state = true;
    engine::ObjRef rankViewObject;
    engine::ObjRef medalObj;
    // Score of the board row being built; that row's medal reads it on its start.
    static thread_local int nowScore;
    engine::ObjRef loadingBar;
    std::string playerNameStr;
    // Status line for a read that failed on the way (request error or a refused reply).
    engine::ObjRef statusObj;

    void describe(engine::Fields& f) override;

    void onStart() override;
    void onPress() override;
    void onRelease() override;

    engine::Sequence scoreRead();

private:
    void show(engine::ObjRef& o, bool on, const char* what);
    void setText(engine::ObjRef& o, const std::string& text, const char* what);
    bool anotherBoardOpening() const;
    void clearShownBoard();
};

}  // namespace game
