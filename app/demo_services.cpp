/*
 * On start it hands the ad identifiers to the ads service before asking for the banner. Each
 * update then compares the elapsed time with the set moment, and opened_ lets the keyboard open
 * once.
 */
#include "app/demo_services.h"

#include "engine/core/services/ads.h"
#include "engine/core/services/keyboard.h"
#include "engine/core/services/settings_store.h"

namespace app {

void demoServices::onStart() {
    if (!showBanner) return;
    ads().initialise(settings().getString("adBannerId"), settings().getString("adFullScreenId"));
    ads().showBanner(320, 50, engine::AdPosition::BottomCenter, 8, "demo");
}

void demoServices::onUpdate() {
    if (opened_ || keyboardAt < 0 || elapsed() < keyboardAt) return;
    opened_ = true;
    engine::KeyboardOptions o;
    o.hint = "name";
    keyboard().open(keyboardText, o);
}

}  // namespace app
