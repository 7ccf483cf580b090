#pragma once
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

// The best rounds to watch: a tap (not a drag) on one of the top rows of a loaded board asks the ranking
// server for that round's recording and has the game play it in place of itself.
class rankWatch : public engine::BehaviourOf<rankWatch> {
public:
    static constexpr const char* kClassName = "rankWatch";

    int rows = 10;              // the rows that can be watched, from the top
    engine::ObjRef rowsObj;     // the list's rows (their bars are its children)
    engine::ObjRef viewCamera;  // the camera the rows show through
    engine::ObjRef statusObj;   // the board's status line
    float tapSlop = 0.02f;      // how far a tap may move, as a share of the screen's height

    void describe(engine::Fields& f) override;

    void onPress() override;
    void onRelease() override;

    // The board just built: which list ("read" or "readBest"), and its top rows' lines as the server sent them.
    void boardLoaded(std::string list, std::vector<std::string> lines);

    engine::Sequence fetch(int row);

private:
    // The row whose bar lies under a screen point, or -1.
    int rowAt(engine::Vec2 point);
    void status(const std::string& text);
    std::string list_;
    std::vector<std::string> lines_;
    engine::Vec2 pressedAt_{};
    bool fetching_ = false;
};

}  // namespace game
