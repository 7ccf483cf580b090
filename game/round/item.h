#pragma once
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

// A bonus item on a leaf: picks its kind, waits for the frog and hands out the kind's reward.
class item : public engine::BehaviourOf<item> {
public:
    static constexpr const char* kClassName = "item";

    engine::ObjRef frogObj;
    engine::ObjRef itemObj;
    engine::ObjRef itemPanel;
    engine::SharedTexts panelTexture;  // shared with the template, as below
    engine::SharedTexts itemTexture;
    bool itemState = false;
    int rnd = 0;
    engine::ObjRef itemEffect;
    // Shows the panel above its item where below it would land on the jump pads; a scene value, as for the
    // frog's bubble, so that older scenes' rounds replay as they were played.
    bool clearOfPads = false;

    void describe(engine::Fields& f) override;
    void onStart() override;

private:
    engine::Sequence creatItem();
    engine::Sequence delItem();
    void collect();
    void reward();
    bool onThePads(const engine::SceneObject& panel) const;
    // The picture of the current kind from a list, or empty (logged) when the list is short.
    engine::SharedText picture(const engine::SharedTexts& list, const char* listName);
};

}  // namespace game
