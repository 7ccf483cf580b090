#pragma once
// Sound switch: turns the master volume on or off and remembers the choice across runs.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class soundSet : public engine::BehaviourOf<soundSet> {
public:
    static constexpr const char* kClassName = "soundSet";

    bool soundOn = true;
    std::vector<std::string> setTexture;
    std::vector<std::string> setSprite;
    bool textureUse = true;

    void describe(engine::Fields& f) override;

    void onCreate() override;
    void onStart() override;
    void onRelease() override;

private:
    void SoundState(int getState);
};

}  // namespace game
