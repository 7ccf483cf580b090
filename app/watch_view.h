#pragma once
// A round from the ranking board played in place of the game, with a bar over it to stop it and to play it
// faster, low on the screen above the banner, where it hides neither the jump count and clock nor the
// pads. While it plays the game waits where it was (on its board), and the player's taps and back key go
// to the bar. The same on the desktop and in the browser.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/behaviour/registry.h"
#include "engine/core/engine.h"
#include "engine/platform/house_ads/house_ads.h"
#include "engine/platform/overlay/screen_overlay.h"
#include "replay/watch_player.h"

namespace frameloop {

class WatchView {
public:
    // `content`: the name of the content `scenes` builds (asked once, at the first round watched); `ads`:
    // the banners the bar keeps clear of.
    WatchView(const engine::Registry& registry, engine::SceneBuilder scenes, std::function<std::string()> content,
              const engine::HouseAds& ads);
    // What the game's board calls with a round's recording (raw, base64url): it plays from the next frame.
    // Why it cannot; empty when it plays.
    std::string begin(const std::string& recording);
    bool active() const { return player_ != nullptr; }
    // One frame: the game's queued taps and back key go to the bar; the round plays `seconds` further.
    void frame(engine::Input& gameInput, engine::ScreenSize screen, double seconds);
    engine::Engine& engine() { return player_->engine(); }
    const replay::WatchPlayer* player() const { return player_.get(); }
    void fillOverlay(engine::ScreenOverlay& overlay, int widthPx, int heightPx) const;
    // The middle of the bar's stop and faster controls, in pixels with the origin bottom-left.
    engine::Vec2 stopPoint(engine::ScreenSize screen) const;
    engine::Vec2 fasterPoint(engine::ScreenSize screen) const;

private:
    struct Bar {
        engine::Rect strip, stop, faster;
        float text = 16;
    };
    Bar layout(engine::ScreenSize screen) const;
    const engine::Registry& registry_;
    engine::SceneBuilder scenes_;
    std::function<std::string()> contentSource_;
    const engine::HouseAds& ads_;
    std::string content_;
    std::unique_ptr<replay::WatchPlayer> player_;
};

}  // namespace frameloop
