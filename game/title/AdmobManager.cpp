/*
 * Sets up the ad service and shows a banner when the first instance is created; an instance that
 * finds createState already set goes inactive without touching the service. Other code can show or
 * remove the banner by operation name through invoke. Showing and removing use the same banner
 * name, which ties the two calls together.
 */
#include "game/title/AdmobManager.h"

#include "engine/core/scene/world.h"
#include "engine/core/services/ads.h"
#include "engine/core/services/settings_store.h"

namespace game {

thread_local bool AdmobManager::createState = false;

namespace {
constexpr const char* kBannerName = "defaultBanner";
}

void AdmobManager::describe(engine::Fields& f) { f.field("admobStr", admobStr); }

bool AdmobManager::invoke(const std::string& operation, const std::vector<std::string>&) {
    if (operation == "ShowADBanner") ShowADBanner();
    else if (operation == "HideADBanner") HideADBanner();
    else return false;
    return true;
}

void AdmobManager::onCreate() {
    if (createState) {
        object().setActive(false);
        return;
    }
    createState = true;
    ads().initialise(identifier(0, "adBannerId"), identifier(1, "adFullScreenId"));
    ShowADBanner();
    world().keepAcrossLoads(object());
}

void AdmobManager::ShowADBanner() { ads().showBanner(320, 50, engine::AdPosition::BottomCenter, 30, kBannerName); }

void AdmobManager::HideADBanner() { ads().removeBanner(kBannerName); }

// Identifiers are configuration: a build or device may set its own through the settings store.
std::string AdmobManager::identifier(size_t index, const char* key) const {
    // An empty setting counts as absent. An index past the end of admobStr is reported and gives
    // an empty identifier.
    std::string stored = settings().getString(key);
    if (!stored.empty()) return stored;
    if (index < admobStr.size()) return admobStr[index];
    missing(std::string("admobStr entry ") + std::to_string(index));
    return {};
}

}  // namespace game
