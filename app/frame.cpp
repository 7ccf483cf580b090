/*
 * Turns real time into an engine step and draws the result. stepFrame sends the step either to the
 * game or to the watched round, and drawFrame picks the world by the same test.
 */
#include "app/frame.h"

#include <algorithm>

namespace frameloop {

double frameStep(FrameParts& parts, double sinceLast) {
    // A negative interval counts as zero, so the total never runs backwards.
    parts.played += std::max(0.0, sinceLast);
    return parts.clock.step(parts.played);
}

engine::Engine& shownEngine(FrameParts& parts) {
    return parts.watch && parts.watch->active() ? parts.watch->engine() : parts.engine;
}

void stepFrame(FrameParts& parts, engine::ScreenSize screen, double sinceLast) {
    engine::Engine& e = parts.engine;
    double step = frameStep(parts, sinceLast);
    e.setScreen(screen);
    // The game waits while a round is watched; what the player does goes to the watch bar.
    if (parts.watch && parts.watch->active()) return parts.watch->frame(e.input(), screen, step);
    e.step(step);
}

void drawFrame(FrameParts& parts, engine::ScreenSize screen) {
    parts.overlay.clear();
    parts.ads.fillOverlay(parts.overlay, screen.width, screen.height);
    if (parts.watch) parts.watch->fillOverlay(parts.overlay, screen.width, screen.height);
    if (parts.moreOverlay) parts.moreOverlay(parts.overlay, screen.width, screen.height);
    // Asked again after the step: if the watched round was left during it, this frame already
    // shows the game.
    parts.renderer.drawFrame(shownEngine(parts).world(), parts.overlay, screen.width, screen.height);
}

}  // namespace frameloop
