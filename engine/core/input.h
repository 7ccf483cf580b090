#pragma once
// Pointer and key input for one frame, filled by the window (or the headless script) before each step.
#include <vector>

#include "engine/core/math/vec.h"

namespace engine {

struct PointerEvent {
    enum class Kind { Down, Up, Move } kind = Kind::Move;
    Vec2 position;  // pixels, origin at the bottom-left of the screen
};

class Input {
public:
    // Queued by the backend for the coming frame.
    void pointerDown(Vec2 p) { events_.push_back({PointerEvent::Kind::Down, p}); }
    void pointerUp(Vec2 p) { events_.push_back({PointerEvent::Kind::Up, p}); }
    void pointerMove(Vec2 p) { events_.push_back({PointerEvent::Kind::Move, p}); }
    void backReleased() { backPending_ = true; }

    // What behaviours read during the frame.
    bool backReleasedThisFrame() const { return back_; }
    bool pointerHeld() const { return held_; }
    bool pointerKnown() const { return known_; }
    Vec2 pointerPosition() const { return position_; }

    // Engine side: moves the queue into this frame's list (valid until the next beginFrame).
    const std::vector<PointerEvent>& beginFrame();
    void applyEvent(const PointerEvent& e);

private:
    std::vector<PointerEvent> events_;
    std::vector<PointerEvent> frameEvents_;  // swapped with the queue, so neither gives its room back
    bool backPending_ = false;
    bool back_ = false;
    bool held_ = false;
    bool known_ = false;
    Vec2 position_;
};

}  // namespace engine
