#pragma once
// One frame of the game, the same on the desktop and in the browser: the engine steps by the real time
// since the last frame, then the world and the screen overlays are drawn. Does not poll input or swap.
#include <functional>

#include "app/watch_view.h"
#include "engine/core/engine.h"
#include "engine/core/replay/step_clock.h"
#include "engine/platform/gles2/gles2_renderer.h"
#include "engine/platform/house_ads/house_ads.h"
#include "engine/platform/overlay/screen_overlay.h"

namespace frameloop {

// Steps are whole milliseconds, so a round's recording holds exactly what the engine stepped.
inline constexpr uint32_t kTicksPerSecond = 1000;

struct FrameParts;
// Seconds to step for a frame that began `sinceLast` seconds after the one before: whole ticks, rounded
// against the running total of played time so nothing drifts, and clamped, so that a stall (a dragged
// window, a hidden tab, a debugger) is not one huge step; the first frame takes about 1/60 s.
double frameStep(FrameParts& parts, double sinceLast);

struct FrameParts {
    engine::Engine& engine;
    engine::Gles2Renderer& renderer;
    engine::HouseAds& ads;
    // Overlays only one platform has (the desktop's keyboard panel), drawn above the banner.
    std::function<void(engine::ScreenOverlay&, int widthPx, int heightPx)> moreOverlay;
    engine::ScreenOverlay overlay;
    engine::StepClock clock{kTicksPerSecond};
    double played = 0;           // seconds of frames stepped, pauses left out
    WatchView* watch = nullptr;  // a board's round, played in place of the game while it is active
};

// The engine whose world is on the screen: a watched round's while one plays, else the game's.
engine::Engine& shownEngine(FrameParts& parts);

// The engine steps at this screen size.
void stepFrame(FrameParts& parts, engine::ScreenSize screen, double sinceLast);
// The world, then the overlays.
void drawFrame(FrameParts& parts, engine::ScreenSize screen);
// Both: one whole frame.
inline void runFrame(FrameParts& parts, engine::ScreenSize screen, double sinceLast) {
    stepFrame(parts, screen, sinceLast);
    drawFrame(parts, screen);
}

}  // namespace frameloop
