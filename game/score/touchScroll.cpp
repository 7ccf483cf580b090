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
    // As high as brings the last row's bar fully above the bottom of the board camera's view, which
    // reaches further down the list on some screens than on others.
    constexpr float kFirstRowY = 2.2f, kRowPitch = 0.5174f, kBarHalfHeight = 0.22f;
    engine::SceneObject* cam = find("scoreCam");
    if (!cam || !cam->camera()) return 0;
    engine::ScreenSize screen = engine().screen();
    const engine::Rect& v = cam->camera()->viewport;
    engine::Vec3 edge{(v.x + v.w * 0.5f) * static_cast<float>(screen.width), v.y * static_cast<float>(screen.height),
                      0};
    float viewBottom = engine::screenToWorld(*cam, edge, screen).y;
    float lastBottom = kFirstRowY - kRowPitch * static_cast<float>(std::max(rows, 1) - 1) - kBarHalfHeight;
    return std::max(0.0f, defPos.y + viewBottom - lastBottom);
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
