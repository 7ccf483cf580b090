#pragma once
// The advertising service where no ad network is reachable: our own banner picture ("house_banner")
// shown where the game asks for a banner. The identifiers come from the game's settings and are only
// kept and logged. Does not load full-screen ads or report clicks.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/services/ads.h"
#include "engine/platform/once_log.h"
#include "engine/platform/overlay/screen_overlay.h"

namespace engine {

class HouseAds : public AdService {
public:
    void setLogSink(OnceLog::Sink sink) { log_.setSink(std::move(sink)); }

    void initialise(const std::string& bannerId, const std::string& fullScreenId) override;
    void showBanner(int width, int height, AdPosition position, int marginY, const std::string& name) override;
    void removeBanner(const std::string& name) override;

    // Banner size and margin are in service units; a window stands for a phone whose short side is
    // 360 units, so a landscape desktop window gets a phone-sized banner, not one a third of its height.
    // The game's screens in a wider window stand in a column this wide for their height.
    static constexpr float kGameColumnAspect = 7.2f / 8.76f;
    static float density(int widthPx, int heightPx) {
        return static_cast<float>(heightPx > 0 ? std::min(widthPx, heightPx) : widthPx) / 360.0f;
    }
    // Where the named banner is drawn now, in pixels with the origin bottom-left; false if not shown.
    bool placement(const std::string& name, int widthPx, int heightPx, Rect& out) const;
    void fillOverlay(ScreenOverlay& overlay, int widthPx, int heightPx) const;
    // How far up from the bottom the banners shown there reach, in pixels; 0 when none is.
    float bottomTaken(int widthPx, int heightPx) const;

    bool initialised() const { return !bannerId_.empty() || !fullScreenId_.empty(); }
    const std::string& bannerId() const { return bannerId_; }

private:
    struct Banner {
        std::string name;
        int width, height, marginY;
        AdPosition position;
    };
    Rect place(const Banner& b, int widthPx, int heightPx) const;

    OnceLog log_{"ads"};
    std::string bannerId_, fullScreenId_;
    std::vector<Banner> banners_;
};

}  // namespace engine
