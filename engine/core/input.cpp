/*
 * Turns queued pointer and back input into one frame's list in beginFrame; the polled pointer
 * state changes only as events pass through applyEvent.
 */
#include "engine/core/input.h"

namespace engine {

const std::vector<PointerEvent>& Input::beginFrame() {
    back_ = backPending_;
    backPending_ = false;
    frameEvents_.clear();
    frameEvents_.swap(events_);
    return frameEvents_;
}

void Input::applyEvent(const PointerEvent& e) {
    position_ = e.position;
    known_ = true;
    if (e.kind == PointerEvent::Kind::Down) held_ = true;
    if (e.kind == PointerEvent::Kind::Up) held_ = false;
}

}  // namespace engine
