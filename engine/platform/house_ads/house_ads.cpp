/*
 * Keeps a list of named banners and works out where each stands in the window. Showing and
 * removing edit the list; position, overlay picture and the height taken at the bottom are
 * computed from it on request through place(), so they agree for the same window size and follow a
 * resize without extra work.
 */
#include "engine/platform/house_ads/house_ads.h"

#include <algorithm>

namespace engine {

void HouseAds::initialise(const std::string& bannerId, const std::string& fullScreenId) {
    bannerId_ = bannerId;
    fullScreenId_ = fullScreenId;
    log_.once("house ads in place of banner " + bannerId + " and full screen " + fullScreenId);
}

void HouseAds::showBanner(int width, int height, AdPosition position, int marginY, const std::string& name) {
    if (width <= 0 || height <= 0) {
        log_.once("size " + name, "banner " + name + " has no size; not shown");
        return;
    }
    // Keeps names unique, since placement() stops at the first match. A banner shown again moves
    // to the end of the list and is drawn last.
    removeBanner(name);
    banners_.push_back({name, width, height, marginY, position});
}

void HouseAds::removeBanner(const std::string& name) {
    banners_.erase(std::remove_if(banners_.begin(), banners_.end(), [&](const Banner& b) { return b.name == name; }),
                   banners_.end());
}

Rect HouseAds::place(const Banner& b, int w, int h) const {
    // In a window wider than the game's column the banner is sized to the column, as to a phone's width.
    float column = std::min(static_cast<float>(w), static_cast<float>(h) * kGameColumnAspect);
    // In a 1280x720 window the density is 2, but the column is about 592 wide and 592 / 360 gives
    // 1.64, so a 320x50 banner becomes about 526x82 pixels.
    float d = std::min(density(w, h), column / 360.0f);
    float bw = std::min(static_cast<float>(w), b.width * d), bh = b.height * d, margin = b.marginY * d;
    bool top = b.position == AdPosition::Top || b.position == AdPosition::TopCenter;
    bool centred = b.position == AdPosition::BottomCenter || b.position == AdPosition::TopCenter;
    float x = centred ? (static_cast<float>(w) - bw) * 0.5f : 0;
    float y = top ? static_cast<float>(h) - margin - bh : margin;
    return {x, y, bw, bh};
}

bool HouseAds::placement(const std::string& name, int w, int h, Rect& out) const {
    for (const Banner& b : banners_)
        if (b.name == name) {
            out = place(b, w, h);
            return true;
        }
    return false;
}

void HouseAds::fillOverlay(ScreenOverlay& overlay, int w, int h) const {
    for (const Banner& b : banners_) overlay.quad(place(b, w, h), "house_banner", {1, 1, 1, 1});
}

float HouseAds::bottomTaken(int w, int h) const {
    float top = 0;
    for (const Banner& b : banners_) {
        Rect r = place(b, w, h);
        // The lower edge decides the half; the reach includes the margin below the banner.
        if (r.y < static_cast<float>(h) / 2) top = std::max(top, r.y + r.h);
    }
    return top;
}

}  // namespace engine
