#pragma once
// Plays the desktop game like a player for the session benchmark: starts rounds, jumps at the next leaf
// until the round's planned length, then misses on purpose; from the end panel goes back to the title
// (the back key) or plays again; opens and closes the ranking boards on the title; takes the bonus game
// after a long round and taps the flies. It reads the game's objects and says where to tap; the taps
// themselves are the caller's (through the X server, as a mouse would).
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace session {

struct Taps {
    virtual ~Taps() = default;
    // A press and release at a screen point (pixels from the bottom left).
    virtual void tap(engine::Vec2 point) = 0;
    // The back key, pressed and released.
    virtual void back() = 0;
};

// What the game is showing, as the figures are kept apart.
enum class View { Title, Board, Round, RoundEnd, Bonus };
const char* viewName(View v);

class Player {
public:
    // `roundOnly`: every jump lands and the round never ends (the frame benchmark's round).
    Player(Taps& taps, bool roundOnly) : taps_(taps), roundOnly_(roundOnly) {}
    // Before each frame; frames count at 60 a second of the game's own clock.
    void beforeFrame(engine::Engine& e);
    View view() const { return view_; }

    int landings() const { return landings_; }
    int misses() const { return misses_; }
    int boards() const { return boards_; }
    int bonusGames() const { return bonusGames_; }
    int rounds() const { return rounds_; }

private:
    void title(engine::Engine& e);
    void round(engine::Engine& e);
    void bonus(engine::Engine& e);
    // Taps the named active object once it is on screen; false while it is not.
    bool tapOn(engine::Engine& e, const std::string& name);
    // True once `frames` frames have passed since the last step of the plan.
    bool waited(engine::Engine& e, long long frames) const { return e.sceneFrame() - stepAt_ >= frames; }
    void next(engine::Engine& e) { ++step_, stepAt_ = e.sceneFrame(); }

    Taps& taps_;
    bool roundOnly_;
    View view_ = View::Title;
    int visit_ = 0;  // scene visits so far
    int step_ = 0;   // where this visit's plan is
    long long stepAt_ = 0;
    int target_ = 0;  // landings this round is to have before its miss
    int lastScene_ = -1;
    long long lastSceneFrame_ = 0;
    int firstLeaf_ = -1, lastLeaf_ = -1;  // the leaves the frog was to jump at first and last this round
    long long lastTap_ = -100;
    int landings_ = 0, misses_ = 0, boards_ = 0, bonusGames_ = 0, rounds_ = 0;
};

}  // namespace session
