#include "app/frame.h"

#include <algorithm>

namespace frameloop {

double frameStep(FrameParts& parts, double sinceLast) {
    parts.played += std::max(0.0, sinceLast);
    return parts.clock.step(parts.played);
}

void stepFrame(FrameParts& parts, engine::ScreenSize screen, double sinceLast) {
    engine::Engine& e = parts.engine;
    e.setScreen(screen);
    e.step(frameStep(parts, sinceLast));
}

void drawFrame(FrameParts& parts, engine::ScreenSize screen) {
    parts.overlay.clear();
    parts.ads.fillOverlay(parts.overlay, screen.width, screen.height);
    if (parts.moreOverlay) parts.moreOverlay(parts.overlay, screen.width, screen.height);
    parts.renderer.drawFrame(parts.engine.world(), parts.overlay, screen.width, screen.height);
}

}  // namespace frameloop
