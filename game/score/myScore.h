#pragma once
#include <memory>
#include <string>

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/services/keyboard.h"

namespace game {

// A level board name button: opens the name panel, or takes a name, keeps it on the device and may send it.
class myScore : public engine::BehaviourOf<myScore> {
public:
    static constexpr const char* kClassName = "myScore";

    std::string btnEx = "1:input, 2:my, 3:word, 4:high, 5:reset";
    int btnNum = 0;
    bool inputMode = false;
    engine::Vec3 defScale{1, 1, 1};
    engine::ObjRef RankMe;
    engine::ObjRef RankWorld;
    engine::ObjRef scoreObj;
    engine::ObjRef score3D;
    // The keyboard opened by the last release.
    std::shared_ptr<engine::KeyboardSession> keyboard;
    std::string str = "(Eng or Kor)";
    std::string totalScore;
    int currentLv = 0;
    std::string LvUrl;
    engine::Color defColor{1, 1, 1, 1};

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;

    void onStart() override;
    void onPress() override;
    void onRelease() override;
    void onUpdate() override;

    void InputScore(bool flag);

private:
    void finishEntry();
    void storeEntry();
    void setText(engine::ObjRef& o, const std::string& text);
    bool entered_ = false;
};

}  // namespace game
