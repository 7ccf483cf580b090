#pragma once
// Lays out the pond: opening leaves, one new leaf per landing, the difficulty schedule, the round end.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class frog;
class moveBase;

class lotusLeafCreat : public engine::BehaviourOf<lotusLeafCreat> {
public:
    static constexpr const char* kClassName = "lotusLeafCreat";
    // Number given to the next leaf placed; 4 + landings once play begins.
    static thread_local int i;

    engine::ObjRef lotusLeafObj;
    bool start = true;
    float destroyDelay = 3;
    float delayAdd = 0;
    engine::ObjRef gameover;
    engine::ObjRef nextBGObj;
    float BGtoBG = 14.09f;
    bool BG1_bool = true;
    float frogY = 0;
    float set_y = 0;
    engine::ObjRef frogObj;
    engine::ObjRef moveBaseObj;
    engine::ObjRef jumpText;
    engine::ObjRef rippleObj;
    engine::ObjRef restartObj;
    engine::ObjRef vineObj;
    float vineValue = 10;
    bool vineState = true;
    engine::ObjRef scoreObj;
    engine::ObjRef insect;
    std::vector<engine::ObjRef> envObj;
    int iAdd = 0;

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;
    void onStart() override;

    // Places the next leaf ahead of the frog and moves the schedule on.
    void delay();
    void delayAddSet(float delayFloat);
    engine::Sequence delayAddActive(float delayFloat);
    void insectState();
    engine::Sequence insectActive(bool state);
    // Moves the tile behind the camera to the front of the other one.
    void BGLocate();
    // A leaf has started to sink `dist` away from the frog.
    void jumpState(float dist);
    void gameState(int num);
    engine::Sequence stateReturn(int num);

private:
    engine::SceneObject* placeLeaf(float x, float y, const engine::Quat& rotation);
    void applySchedule(int counter);
    game::frog* frogBehaviour();
    game::moveBase* rig();
};

}  // namespace game
