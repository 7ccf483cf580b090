#pragma once
// The "Eat : " counter of flies eaten in the bonus game.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class eatNum : public engine::BehaviourOf<eatNum> {
public:
    static constexpr const char* kClassName = "eatNum";

    int number = 0;

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;
    void onStart() override;

    void eatAdd(int num);
};

}  // namespace game
