/*
 * Refits its own object's camera once, at creation, when the window is wide enough.
 */
#include "game/fx/wideView.h"

#include "engine/core/behaviour/fields.h"
#include "engine/core/engine.h"

namespace game {

void wideView::describe(engine::Fields& f) {
    f.field("size", size);
    f.field("top", top);
}

void wideView::onCreate() {
    engine::Camera* cam = object().camera();
    if (!cam) {
        missing("a camera on its own object");
        return;
    }
    engine::ScreenSize screen = engine().screen();
    // Compares the shapes in whole numbers: 1080 by 1920 gives 17280 on both sides, so an exact
    // 9:16 screen is left alone.
    if (size <= 0 || screen.height <= 0 || 16 * screen.width <= 9 * screen.height) return;
    cam->size = size;
    engine::Vec3 at = object().position();
    object().setPosition({at.x, top - size, at.z});
}

}  // namespace game
