#pragma once
// A lotus leaf: picks its picture, and once its countdown runs out, sinks and takes a nearby frog along.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class lotusLeaf : public engine::BehaviourOf<lotusLeaf> {
public:
    static constexpr const char* kClassName = "lotusLeaf";

    engine::SharedTexts texture;  // shared with the template: a new leaf copies no text
    float destoryDelay = 3;
    engine::ObjRef bubbleObj;

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;
    void onStart() override;

    void dest(int num);
    engine::Sequence stateDestory();
    engine::Sequence del();
};

}  // namespace game
