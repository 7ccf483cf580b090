#pragma once
#include <memory>
#include <string>

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/services/keyboard.h"

namespace game {

// The upload control: takes a name from the on-screen keyboard and posts the last score to the ranking.
class scoreUpload : public engine::BehaviourOf<scoreUpload> {
public:
    static constexpr const char* kClassName = "scoreUpload";

    engine::Vec3 defScale{1, 1, 1};
    std::string userID;
    int scoreInt = 0;
    bool state = true;
    std::string totalJump;
    engine::ObjRef debugObj;
    // The keyboard opened by the last release; none before the first.
    std::shared_ptr<engine::KeyboardSession> keyboard;

    void describe(engine::Fields& f) override;

    void onStart() override;
    void onUpdate() override;
    void onPress() override;
    void onRelease() override;

    engine::Sequence scoreUp();
    engine::Sequence delay();

private:
    void finishEntry();
    void status(const std::string& text);
    bool sent_ = false;
};

}  // namespace game
