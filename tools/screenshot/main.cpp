// frog_shots: the headless run drawn through the real renderer, with screenshots at chosen frames.
// Same seed and script as frog_headless, so a picture shows exactly what a dump describes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/format/number_format.h"
#include "engine/platform/gles2/gles2_renderer.h"
#include "engine/platform/gles2/png_writer.h"
#include "engine/platform/glfw/glfw_window.h"
#include "engine/platform/house_ads/house_ads.h"
#include "engine/platform/openal/openal_audio.h"
#include "engine/platform/overlay/screen_overlay.h"
#include "tools/headless_runner/runner.h"
#include "tools/screenshot/autoplay.h"

namespace {

struct Shot {
    long long frame;
    std::string file;
};

void usage() {
    std::puts(
        "usage: frog_shots --shot FRAME:FILE.png [--shot ...] [--seed N] [--scene N] [--size WxH]\n"
        "                  [--script FILE] [--autoplay LANDINGS] [--content DIR] [--assets DIR] [--sound]\n"
        "  runs the game like frog_headless at 60 fps and writes what the screen shows at each FRAME;\n"
        "  --autoplay taps the right pad for that many landings, then leaves the frog alone;\n"
        "  --sound plays the game's sounds through OpenAL at the real pace of 60 frames a second");
}

}  // namespace

int main(int argc, char** argv) {
    headless::Options options;
    std::vector<Shot> shots;
    std::string scriptPath, assetDir = FROG_ASSET_DIR;
    int autoplay = 0;
    bool sound = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--shot") {
            std::string v = next();
            auto colon = v.find(':');
            auto frame = engine::parseInteger(v.substr(0, colon));
            if (colon == std::string::npos || !frame) return usage(), 2;
            shots.push_back({*frame, v.substr(colon + 1)});
        } else if (a == "--seed") options.seed = static_cast<uint64_t>(engine::parseInteger(next()).value_or(1));
        else if (a == "--scene") options.scene = static_cast<int>(engine::parseInteger(next()).value_or(0));
        else if (a == "--script") scriptPath = next();
        else if (a == "--autoplay") autoplay = static_cast<int>(engine::parseInteger(next()).value_or(0));
        else if (a == "--content") options.contentDir = next();
        else if (a == "--sound") sound = true;
        else if (a == "--assets") assetDir = next();
        else if (a == "--size") {
            std::string s = next();
            auto x = s.find('x');
            options.screen.width = static_cast<int>(engine::parseInteger(s.substr(0, x)).value_or(540));
            options.screen.height = static_cast<int>(
                engine::parseInteger(x == std::string::npos ? "" : s.substr(x + 1)).value_or(960));
        } else {
            usage();
            return a == "--help" ? 0 : 2;
        }
    }
    if (shots.empty()) return usage(), 2;
    std::sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return a.frame < b.frame; });

    engine::GlfwWindowDesc wd;
    wd.width = options.screen.width;
    wd.height = options.screen.height;
    wd.visible = false;
    wd.resizable = false;
    engine::GlfwWindow window(wd);
    if (!window.ok()) {
        std::fprintf(stderr, "frog_shots: %s\n", window.error().c_str());
        return 1;
    }
    engine::ScreenSize fb = window.framebufferSize();
    options.screen = fb;
    engine::Gles2Renderer renderer({assetDir, options.contentDir, {}});
    if (!renderer.ok()) {
        std::fprintf(stderr, "frog_shots: %s\n", renderer.error().c_str());
        return 1;
    }
    // The game has them from its first seconds on: every shot is drawn with them.
    renderer.waitForCovers();

    std::unique_ptr<engine::OpenAlAudio> audio;
    if (sound) {
        audio = std::make_unique<engine::OpenAlAudio>(renderer.manifest());
        options.audio = audio.get();
    }
    headless::Run run(options);
    engine::HouseAds ads;
    ads.setLogSink([](const std::string&) {});
    run.ads().forward = &ads;
    engine::ScreenOverlay overlay;
    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath);
        std::stringstream ss;
        ss << in.rdbuf();
        for (const auto& e : run.addScript(ss.str())) std::fprintf(stderr, "%s\n", e.c_str());
    }
    run.boot();
    shots::Autoplay player(autoplay);
    auto started = std::chrono::steady_clock::now();
    int status = 0;
    for (const Shot& s : shots) {
        while (run.engine().frame() < s.frame && !run.engine().quitRequested()) {
            player.beforeFrame(run);
            run.stepFrames(1);
            // With sound the frames keep the real clock, so the mix sounds as it would in play.
            if (audio)
                std::this_thread::sleep_until(started + std::chrono::microseconds(run.engine().frame() * 1000000 / 60));
        }
        // Twice, so pictures first used this frame are loaded before the one that is kept.
        for (int pass = 0; pass < 2; ++pass) {
            renderer.draw(run.world(), fb.width, fb.height);
            overlay.clear();
            ads.fillOverlay(overlay, fb.width, fb.height);
            renderer.drawOverlay(overlay, fb.width, fb.height);
        }
        if (!engine::writePng(s.file, fb.width, fb.height, renderer.readPixels(fb.width, fb.height))) {
            std::fprintf(stderr, "frog_shots: cannot write %s\n", s.file.c_str());
            status = 1;
        } else {
            std::fprintf(stderr, "frog_shots: frame %lld -> %s (landings %d)\n", s.frame, s.file.c_str(),
                         player.landingsDone());
        }
    }
    for (const auto& p : run.problems()) std::fprintf(stderr, "%s\n", p.c_str());
    return status;
}
