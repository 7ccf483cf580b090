#pragma once
// The player's frog: judges each jump request, glides onto the next leaf or into the water.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class lotusLeafCreat;

class frog : public engine::BehaviourOf<frog> {
public:
    static constexpr const char* kClassName = "frog";

    int num = 1;
    float stateSpeed = 4;
    float speedAdd = 1;
    bool state = false;
    bool stateFail = false;
    engine::ObjRef frogObj;
    engine::ObjRef nextPos;
    engine::ObjRef creatLeafObj;
    engine::Vec3 tarPos{};
    bool gameOver = false;
    engine::ObjRef waterRippleObj;
    engine::ObjRef moveBase;

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;
    void onStart() override;
    void onUpdate() override;

    // A jump pad asks for a jump: 1 towards +x, 2 straight on, 3 towards -x.
    void frogJump(int id);
    void frogJump();
    void setPos();
    void colorSet();
    void gameOverAni();

private:
    game::lotusLeafCreat* field();
};

}  // namespace game
