#include "game/title/U_ScreenSizeSet.h"

#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace game {

namespace {
// Plain short number text: 1080, 0.5625 (the web build has no floating-point to_chars).
std::string shortText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
}  // namespace

void U_ScreenSizeSet::describe(engine::Fields& f) {
    f.field("mainCamera", mainCamera);
    f.field("width", width);
    f.field("height", height);
}

void U_ScreenSizeSet::onStart() {
    engine::ScreenSize screen = engine().screen();
    width = static_cast<float>(screen.width);
    height = static_cast<float>(screen.height);
    float ratio = height > 0 ? width / height : 0.0f;
    if (height > 0 && ratio <= 0.5f) {
        if (mainCamera && mainCamera->camera()) mainCamera->camera()->size = 7.6f;
        else missing("mainCamera with a camera");
    }
    log().info("Display Size : " + shortText(width) + ", " + shortText(height) + " : " + shortText(ratio));
}

}  // namespace game
