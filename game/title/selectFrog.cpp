#include "game/title/selectFrog.h"

#include <array>

#include "engine/core/services/settings_store.h"

namespace game {

namespace {
// Check mark places for colours 1 to 4; colour 0 has none of its own.
constexpr std::array<engine::Vec3, 4> kCheckPlaces{{
    {-48.55f, -0.7f, 1},
    {-49.45f, -0.7f, 1},
    {-50.36f, -0.7f, 1},
    {-51.27f, -0.7f, 1},
}};
}  // namespace

void selectFrog::describe(engine::Fields& f) {
    f.field("colorID", colorID);
    f.field("colorChk", colorChk);
}

// Every button stores 0, so each visit of the title screen starts with the first colour.
void selectFrog::onStart() {
    if (colorChk) chkHome = colorChk->position();
    settings().setInt("frogColor", 0);
}

void selectFrog::onRelease() {
    object().playSound();
    if (colorID >= 1 && colorID <= 4) {
        if (colorChk) colorChk->setPosition(kCheckPlaces[static_cast<size_t>(colorID - 1)]);
        else missing("colorChk");
    } else if (colorID == 0 && colorChk) {
        // Colour 0 has no place in the table; the check goes back to where the scene put it, beside colour 0.
        colorChk->setPosition(chkHome);
    }
    settings().setInt("frogColor", colorID);
}

}  // namespace game
