#include "app/watch_view.h"

#include <algorithm>

#include "game/common/round_recording.h"

namespace frameloop {
namespace {

bool inside(const engine::Rect& r, engine::Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

engine::Vec2 middle(const engine::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The pace a tap on "Faster" gives: twice the one now, and after 8x back to the pace it was played at.
int nextSpeed(int now) { return now >= 8 ? 1 : now * 2; }

}  // namespace

WatchView::WatchView(const engine::Registry& registry, engine::SceneBuilder scenes,
                     std::function<std::string()> content, const engine::HouseAds& ads)
    : registry_(registry), scenes_(std::move(scenes)), contentSource_(std::move(content)), ads_(ads) {}

std::string WatchView::begin(const std::string& recording) {
    auto raw = game::fromBase64url(recording);
    if (!raw) return "not a round";
    if (content_.empty() && contentSource_) content_ = contentSource_();
    player_.reset();
    auto player = std::make_unique<replay::WatchPlayer>(registry_, scenes_, content_);
    std::string error;
    if (!player->start(std::move(*raw), error)) return error;
    player_ = std::move(player);
    return {};
}

WatchView::Bar WatchView::layout(engine::ScreenSize screen) const {
    // In the units the banner is sized in, so that a phone and a desktop window show the same bar.
    float d = engine::HouseAds::density(screen.width, screen.height);
    float w = static_cast<float>(screen.width);
    float height = 48 * d, gap = 6 * d, button = std::min(112 * d, w / 3);
    float y = ads_.bottomTaken(screen.width, screen.height) + gap;
    Bar b;
    b.strip = {0, y, w, height};
    b.stop = {gap, y + gap, button, height - 2 * gap};
    b.faster = {w - gap - button, y + gap, button, height - 2 * gap};
    b.text = 18 * d;
    return b;
}

engine::Vec2 WatchView::stopPoint(engine::ScreenSize screen) const { return middle(layout(screen).stop); }
engine::Vec2 WatchView::fasterPoint(engine::ScreenSize screen) const { return middle(layout(screen).faster); }

void WatchView::frame(engine::Input& gameInput, engine::ScreenSize screen, double seconds) {
    Bar bar = layout(screen);
    bool leave = false;
    for (const engine::PointerEvent& e : gameInput.beginFrame()) {
        if (e.kind != engine::PointerEvent::Kind::Down) continue;
        // Once it has ended, any tap goes back to the board.
        if (inside(bar.stop, e.position) || player_->finished()) leave = true;
        else if (inside(bar.faster, e.position)) player_->setSpeed(nextSpeed(player_->speed()));
    }
    if (leave || gameInput.backReleasedThisFrame()) {
        player_.reset();
        return;
    }
    player_->advance(seconds);
}

void WatchView::fillOverlay(engine::ScreenOverlay& overlay, int widthPx, int heightPx) const {
    if (!player_) return;
    Bar bar = layout({widthPx, heightPx});
    const engine::Color shade{0, 0, 0, 0.6f}, button{0.16f, 0.16f, 0.16f, 0.8f}, ink{1, 1, 1, 1};
    overlay.quad(bar.strip, "", shade);
    overlay.quad(bar.stop, "", button);
    engine::Vec2 stop = middle(bar.stop), faster = middle(bar.faster);
    overlay.text(player_->finished() ? "Back" : "Stop", stop.x, stop.y, bar.text, ink, engine::TextAlign::Center, true);
    float middleX = bar.strip.x + bar.strip.w / 2;
    if (player_->finished()) {
        overlay.text("The end", middleX, stop.y, bar.text, ink, engine::TextAlign::Center);
        return;
    }
    overlay.quad(bar.faster, "", button);
    // The button says what a tap gives; the middle says the pace now.
    int next = nextSpeed(player_->speed());
    overlay.text(next == 1 ? "Normal" : "Faster", faster.x, faster.y, bar.text, ink, engine::TextAlign::Center, true);
    overlay.text("Replay " + std::to_string(player_->speed()) + "x", middleX, stop.y, bar.text, ink,
                 engine::TextAlign::Center);
    // How far it has played, as a thin line along the bar's foot.
    float done = player_->frames() > 0 ? static_cast<float>(player_->framesPlayed()) / player_->frames() : 0;
    overlay.quad({bar.strip.x, bar.strip.y, bar.strip.w * done, bar.strip.h / 16}, "", {0.55f, 0.8f, 0.3f, 1});
}

}  // namespace frameloop
