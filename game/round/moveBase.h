#pragma once
// Camera rig: countdown, following the frog up the pond, the round clock, the escort fly, the back key.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class moveBase : public engine::BehaviourOf<moveBase> {
public:
    static constexpr const char* kClassName = "moveBase";

    float speed = 1;
    bool start = false;
    engine::ObjRef timeText;
    float timeValue = 0;
    float startTime = 0;
    engine::Vec3 frogObj{};
    int i = 0;
    float nowPosY = 14.078f;
    bool nowPosYbool = false;
    engine::ObjRef BGObj;
    engine::ObjRef startText;
    int mayflyLev = 0;
    engine::ObjRef mayflyObj;
    engine::ObjRef mayfly3D;
    engine::ObjRef frog;
    engine::ObjRef menuCamera;

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;
    void onStart() override;
    void onUpdate() override;

    // Takes the frog's place as the follow target and starts the sinking of the leaf it stands on.
    void move();
    void mayflyFunc();
    engine::Sequence delay();
    engine::Sequence posBoolreset();

private:
    void setLabel(const engine::ObjRef& label, const std::string& text);
    void escortFly();
};

}  // namespace game
