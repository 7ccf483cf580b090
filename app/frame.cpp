#include "app/frame.h"

#include <algorithm>

namespace frameloop {

double frameStep(const engine::Engine& engine, double sinceLast) {
    return engine.frame() == 0 ? 1.0 / 60.0 : std::clamp(sinceLast, 0.0, 0.1);
}

void stepFrame(FrameParts& parts, engine::ScreenSize screen, double sinceLast) {
    engine::Engine& e = parts.engine;
    e.setScreen(screen);
    e.step(frameStep(e, sinceLast));
}

void drawFrame(FrameParts& parts, engine::ScreenSize screen) {
    parts.renderer.draw(parts.engine.world(), screen.width, screen.height);
    parts.overlay.clear();
    parts.ads.fillOverlay(parts.overlay, screen.width, screen.height);
    if (parts.moreOverlay) parts.moreOverlay(parts.overlay, screen.width, screen.height);
    parts.renderer.drawOverlay(parts.overlay, screen.width, screen.height);
}

}  // namespace frameloop
