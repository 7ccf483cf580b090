/*
 * Reads the screen size once at start, enlarges the camera's view if the screen is tall enough,
 * and logs the result.
 */
#include "game/title/U_ScreenSizeSet.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/format/number_format.h"
#include "engine/core/log.h"

namespace game {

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
    // 1080 by 2160 gives exactly 0.5 and is widened, while 1080 by 1920 gives 0.5625 and is not. A
    // zero height leaves the camera alone.
    if (height > 0 && ratio <= 0.5f) {
        if (mainCamera && mainCamera->camera()) mainCamera->camera()->size = 7.6f;
        else missing("mainCamera with a camera");
    }
    log().info("Display Size : " + engine::formatShortest(width) + ", " + engine::formatShortest(height) + " : " +
               engine::formatShortest(ratio));
}

}  // namespace game
