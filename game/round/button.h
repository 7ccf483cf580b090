#pragma once
// A jump pad: shrinks while held and asks the frog to jump its way, once the round runs.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class button : public engine::BehaviourOf<button> {
public:
    static constexpr const char* kClassName = "button";

    int buttonID = 0;
    engine::Vec3 defScale{};
    engine::ObjRef startText;

    void describe(engine::Fields& f) override;
    void onStart() override;
    void onPress() override;
    void onRelease() override;

private:
    bool roundRunning() const;
};

}  // namespace game
