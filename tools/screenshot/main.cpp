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

#include <CLI/CLI.hpp>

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

// "FRAME:FILE.png".
std::optional<Shot> shot(const std::string& text) {
    // Splits at the first colon, so "120:title.png" is frame 120 and any later colon belongs to
    // the file name.
    auto colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    auto frame = engine::parseInteger(text.substr(0, colon));
    if (!frame) return std::nullopt;
    return Shot{*frame, text.substr(colon + 1)};
}

}  // namespace

int main(int argc, char** argv) {
    headless::Options options;
    std::vector<Shot> shots;
    std::string scriptPath, assetDir = FROG_ASSET_DIR;
    int autoplay = 0;
    bool sound = false;
    std::string size;
    CLI::App cli("Runs the game like frog_headless at 60 fps and writes what the screen shows at each FRAME.",
                 "frog_shots");
    cli.add_option("--shot", "a screenshot at FRAME; may repeat")
        ->type_name("FRAME:FILE.png")
        ->required()
        ->check([](const std::string& v) { return shot(v) ? "" : "wants FRAME:FILE.png"; })
        ->each([&shots](const std::string& v) { shots.push_back(*shot(v)); });
    cli.add_option("--seed", options.seed, "random seed (default 1)")->type_name("N");
    cli.add_option("--scene", options.scene, "start scene: 0 title, 1 round (default 0)")->type_name("N");
    cli.add_option("--size", size, "screen size in pixels (default 1080x1920)")
        ->type_name("WxH")
        ->check([](const std::string& v) { return engine::parseSize(v) ? "" : "wants WxH, as 1080x1920"; });
    cli.add_option("--script", scriptPath, "script lines \"@FRAME command args\"")->type_name("FILE");
    cli.add_option("--autoplay", autoplay, "taps the right pad for that many landings, then leaves the frog alone")
        ->type_name("LANDINGS");
    cli.add_option("--content", options.contentDir, "scene content folder")->type_name("DIR");
    cli.add_option("--assets", assetDir, "pictures and sounds folder")->type_name("DIR");
    cli.add_flag("--sound", sound, "plays the game's sounds through OpenAL at the real pace of 60 frames a second");
    // A request for help also arrives as a ParseError; cli.exit prints the text and gives 0 for
    // it, while real errors all become exit code 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) { return cli.exit(e) == 0 ? 0 : 2; }
    if (auto wh = engine::parseSize(size)) std::tie(options.screen.width, options.screen.height) = *wh;
    // The run only moves forward, so shots are taken in frame order whatever their order on the
    // command line; two shots of one frame share its state.
    std::sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return a.frame < b.frame; });

    engine::GlfwWindowDesc wd;
    wd.width = options.screen.width;
    wd.height = options.screen.height;
    // Nothing appears on the desktop; the window supplies the OpenGL context the renderer needs,
    // so it is made first and destroyed last.
    wd.visible = false;
    wd.resizable = false;
    engine::GlfwWindow window(wd);
    if (!window.ok()) {
        std::fprintf(stderr, "frog_shots: %s\n", window.error().c_str());
        return 1;
    }
    // The framebuffer can differ in size from the window asked for, as on high-density displays.
    // The game, the drawing and the PNG all take the framebuffer's size, so layout and pixels
    // agree.
    engine::ScreenSize fb = window.framebufferSize();
    options.screen = fb;
    engine::Gles2Renderer renderer({assetDir, options.contentDir, {}});
    if (!renderer.ok()) {
        std::fprintf(stderr, "frog_shots: %s\n", renderer.error().c_str());
        return 1;
    }
    // The game has them from its first seconds on: every shot is drawn with them.
    renderer.waitForCovers();

    // Declared before run, which gets a plain pointer to it, so that it outlives the run; it stays
    // null without --sound.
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
    // Script errors are printed but do not stop the run, which goes on with the lines that parsed.
    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath);
        std::stringstream ss;
        ss << in.rdbuf();
        for (const auto& e : run.addScript(ss.str())) std::fprintf(stderr, "%s\n", e.c_str());
    }
    run.boot();
    // With the default of 0 landings the target is already met, so the player never taps.
    shots::Autoplay player(autoplay);
    // Frames are timed from this one moment: frame 90 is due after 90 * 1000000 / 60 = 1500000
    // microseconds. A late frame is thus caught up instead of delaying all those after it.
    auto started = std::chrono::steady_clock::now();
    int status = 0;
    for (const Shot& s : shots) {
        // Continues from the last shot's frame, and steps nothing when the frame is already
        // reached. After a quit request no more frames are stepped, and the picture shows the
        // state the run stopped in.
        while (run.engine().frame() < s.frame && !run.engine().quitRequested()) {
            player.beforeFrame(run);
            run.stepFrames(1);
            // With sound the frames keep the real clock, so the mix sounds as it would in play.
            if (audio)
                std::this_thread::sleep_until(started + std::chrono::microseconds(run.engine().frame() * 1000000 / 60));
        }
        // Twice, so pictures first used this frame are loaded before the one that is kept.
        for (int pass = 0; pass < 2; ++pass) {
            // Drawing steps no frames, so both passes show the same moment; the overlay is drawn
            // after the world so that it lies on top.
            renderer.draw(run.world(), fb.width, fb.height);
            overlay.clear();
            ads.fillOverlay(overlay, fb.width, fb.height);
            renderer.drawOverlay(overlay, fb.width, fb.height);
        }
        // A failed write is kept for the exit code, but the remaining shots are still taken.
        if (!engine::writePng(s.file, fb.width, fb.height, renderer.readPixels(fb.width, fb.height))) {
            std::fprintf(stderr, "frog_shots: cannot write %s\n", s.file.c_str());
            status = 1;
        } else {
            std::fprintf(stderr, "frog_shots: frame %lld -> %s (landings %d)\n", s.frame, s.file.c_str(),
                         player.landingsDone());
        }
    }
    // The run's problems are printed without changing the exit code, which at this point reflects
    // failed writes alone.
    for (const auto& p : run.problems()) std::fprintf(stderr, "%s\n", p.c_str());
    return status;
}
