#pragma once
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

// Plays a sound when its object's text or picture changes to a listed value: the countdown's
// numbers, the score appearing, an upload's result, a medal being awarded.
class cueSound : public engine::BehaviourOf<cueSound> {
public:
    static constexpr const char* kClassName = "cueSound";

    bool watchPicture = false;        // false: the text label
    std::vector<std::string> values;  // empty: any change to a non-empty value
    std::vector<std::string> clips;   // the clip for each value; empty: the object's own

    void describe(engine::Fields& f) override;
    // What the scene shows before any behaviour starts is the baseline, so a value set at start counts.
    void onCreate() override { last_ = watched(); }
    void onUpdate() override;

private:
    std::string watched() const;
    std::string last_;
};

}  // namespace game
