#include "game/score/touchScroll.h"

#include <algorithm>

#include "engine/core/behaviour/fields.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene/camera_math.h"

namespace game {

void touchScroll::describe(engine::Fields& f) {
    f.field("targetMoveObj", targetMoveObj);
    f.field("defPos", defPos);
    f.field("state", state);
    f.field("rankLoad", rankLoad);
}

void touchScroll::onStart() {
    defPos = object().position();
    syncTouchArea();
}

void touchScroll::syncTouchArea() {
    // The list's touch area spans the board camera's view, which lies over the title buttons:
    // it takes presses only while there is a loaded board to drag.
    if (object().collider()) object().collider()->enabled = rankLoad;
}

void touchScroll::onPress() { run(drag()); }

engine::Sequence touchScroll::drag() {
    state = true;
    engine::SceneObject* cam = find("mainCamera");
    if (!cam || !cam->camera()) co_return;
    engine::ScreenSize screen = engine().screen();
    engine::Vec3 s = engine::worldToScreen(*cam, object().position(), screen);
    engine::Vec3 grip{s.x, input().pointerPosition().y, s.z};
    engine::Vec3 offset = object().position() - engine::screenToWorld(*cam, grip, screen);
    while (input().pointerHeld() && rankLoad) {
        engine::Vec3 at{s.x, input().pointerPosition().y, s.z};
        object().setPosition(engine::screenToWorld(*cam, at, screen) + offset);
        co_await nextFrame();
    }
}

float touchScroll::highest() const {
    // 148.5 shows the last of 300 rows at the bottom of the view; fewer rows stop sooner.
    constexpr float kFullList = 148.5f, kRowPitch = 0.5174f, kRowsInView = 300 - kFullList / kRowPitch;
    return std::clamp((static_cast<float>(rows) - kRowsInView) * kRowPitch, 0.0f, kFullList);
}

void touchScroll::onRelease() {
    engine::Vec3 p = object().position();
    if (p.y < -0.1f) {
        object().setPosition(defPos);
    } else if (p.y > highest()) {
        p.y = highest();
        object().setPosition(p);
    }
}

void touchScroll::onUpdate() {
    syncTouchArea();
    if (!state) return;
    if (!targetMoveObj) {
        missing("targetMoveObj");
        return;
    }
    float t = std::clamp(deltaTime() * 10.0f, 0.0f, 1.0f);
    engine::Vec3 from{-58.6f, targetMoveObj->position().y, 1};
    engine::Vec3 to{-58.6f, object().position().y + 4.8f, 1};
    targetMoveObj->setPosition(from + (to - from) * t);
}

}  // namespace game
