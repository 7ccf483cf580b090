#include "engine/core/input.h"

namespace engine {

std::vector<PointerEvent> Input::beginFrame() {
    back_ = backPending_;
    backPending_ = false;
    std::vector<PointerEvent> out;
    out.swap(events_);
    return out;
}

void Input::applyEvent(const PointerEvent& e) {
    position_ = e.position;
    known_ = true;
    if (e.kind == PointerEvent::Kind::Down) held_ = true;
    if (e.kind == PointerEvent::Kind::Up) held_ = false;
}

}  // namespace engine
