#pragma once
#include <string>

#include "engine/core/behaviour/behaviour.h"

namespace game {

// Plays a sprite sheet on the object's shared material: loop, once, step by step, or once per release.
class easy_sprite_zaq : public engine::BehaviourOf<easy_sprite_zaq> {
public:
    static constexpr const char* kClassName = "easy_sprite_zaq";

    int hor_row = 1;
    int ver_col = 1;
    float framePerSecond = 10;
    float _x = 0;
    float _y = 1;
    int i = 0;
    int j = 0;
    int index = 0;
    int _loop = 1;
    engine::SharedText _state = "1:L,2:O,3:N,4:32";
    bool _selfDelete = false;

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;

    void onStart() override;
    void onRelease() override;

    void _setup();
    void nextTiling();

private:
    engine::Sequence updateTiling();
    engine::Sequence onceTiling();
    // Passes over the sheet: while in loop mode, or a single one that sets the animator up again at the end.
    engine::Sequence tiling(bool once);
    void show(float x, float y);
    engine::Material* sheet();
};

}  // namespace game
