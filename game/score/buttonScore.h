/*
 * Declares a board button whose press, hover and release events share state with a per-frame
 * slide. The fields are set up from outside through describe, and the slide runs for as long as
 * stateBoard is true.
 */
#pragma once
#include <string>

#include "engine/core/behaviour/behaviour.h"

namespace game {

// A level board button: slides the board out with the level times or the device name list, or back in.
class buttonScore : public engine::BehaviourOf<buttonScore> {
public:
    static constexpr const char* kClassName = "buttonScore";

    // 0 slides the board in, 1 shows the level times, 2 shows the name list; onUpdate moves the
    // board for these values only.
    int buttonNum = 0;
    std::string buttonTex1;
    std::string buttonTex2;
    engine::ObjRef scoreBoard;
    engine::ObjRef cameraMain;
    engine::ObjRef scoreObj;
    engine::ObjRef scoreTitle;
    engine::ObjRef scoreLabel;
    engine::ObjRef textTime;
    engine::ObjRef textNumber;
    engine::ObjRef textLevel;
    engine::ObjRef RankMeView;
    engine::ObjRef RankWorldView;
    engine::ObjRef RankName;
    engine::ObjRef RankTime;
    std::string saveName;
    std::string saveTotal;
    // True from the release that starts a slide until onUpdate reaches the target.
    bool stateBoard = false;
    // When set, a release also loads scene 0.
    bool complet = false;
    engine::ObjRef up;
    engine::ObjRef down;

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;

    void onStart() override;
    void onPress() override;
    void onHover() override;
    void onHoverEnd() override;
    void onRelease() override;
    void onUpdate() override;

    // Public because myScore calls it directly to act as a release of this button.
    void shareMouseUp();

private:
    bool cameraAtRest() const;
    void showTexture(const std::string& texture);
    void buildLevelTimes();
    void buildNameList();
    void show(engine::ObjRef& o, bool on);
    void setText(engine::ObjRef& o, const std::string& text);
};

}  // namespace game
