#pragma once
// Puts the house banner up and, after a while, opens the keyboard panel, so the demo scene shows
// both overlays. Only the demo scene uses it; the ad identifiers come from the settings.
#include "engine/core/behaviour/behaviour.h"

namespace app {

class demoServices : public engine::BehaviourOf<demoServices> {
public:
    static constexpr const char* kClassName = "demoServices";
    bool showBanner = true;
    float keyboardAt = -1;  // seconds after start; below 0: never
    std::string keyboardText;

    void describe(engine::Fields& f) override {
        f.field("showBanner", showBanner);
        f.field("keyboardAt", keyboardAt);
        f.field("keyboardText", keyboardText);
    }
    void onStart() override;
    void onUpdate() override;

private:
    bool opened_ = false;
};

}  // namespace app
