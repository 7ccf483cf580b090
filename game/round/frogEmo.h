#pragma once
// The frog's speech bubble at the round end; after a long round it is the way into the bonus game.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class frogEmo : public engine::BehaviourOf<frogEmo> {
public:
    static constexpr const char* kClassName = "frogEmo";

    std::vector<std::string> frogEmoTex;
    engine::Vec3 frogPos{};
    bool btnState = false;
    float frog_x = 0;
    engine::ObjRef loadPanelObj;
    // Moves the bubble off the score panel and its button when it would cover them. A scene value, so that
    // rounds played with older scenes, which place it by the frog alone, replay as they were played.
    bool keepClear = false;

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;
    void onRelease() override;

    void frogEmotion(int emo);
    engine::Sequence emotion(int emo);
    engine::Sequence loadPanel();

private:
    void show(size_t entry);
    void keepClearOfPanel();
    bool leaving_ = false;  // the bonus load has begun; later releases change nothing
};

}  // namespace game
