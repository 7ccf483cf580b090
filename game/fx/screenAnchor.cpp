/*
 * Sets an object's height from its camera's lower edge, the screen's size and the phone unit,
 * leaving x and z alone.
 */
#include "game/fx/screenAnchor.h"

#include <algorithm>

#include "engine/core/behaviour/fields.h"
#include "engine/core/engine.h"
#include "game/common/game_column.h"

namespace game {

void screenAnchor::describe(engine::Fields& f) {
    f.field("viewCamera", viewCamera);
    f.field("aboveBottom", aboveBottom);
    f.field("halfHeight", halfHeight);
    f.field("columnUnits", columnUnits);
}

void screenAnchor::place() {
    if (!viewCamera || !viewCamera->camera()) {
        missing("viewCamera with a camera");
        return;
    }
    engine::ScreenSize screen = engine().screen();
    const engine::Camera& cam = *viewCamera->camera();
    float viewPixels = cam.viewport.h * static_cast<float>(screen.height);
    // Guards the division below against a view with no height.
    if (viewPixels <= 0) return;
    float unitPixels = columnUnits ? phoneUnitPixels(screen)
                                   : static_cast<float>(std::min(screen.width, screen.height)) / 360.0f;
    // Camera size is half the view's height: on a full 720 by 1280 view with size 5, 64 phone
    // units are 128 pixels, or 1 world unit.
    float worldPerPixel = 2.0f * cam.size / viewPixels;
    engine::Vec3 p = object().position();
    p.y = viewCamera->position().y - cam.size + aboveBottom * unitPixels * worldPerPixel + halfHeight;
    object().setPosition(p);
}

}  // namespace game
