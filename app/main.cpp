// The desktop game: window, pictures, text, sound, settings, network, keyboard panel and house ads
// joined to the engine, one frame at a time.
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "app/demo_scroll.h"
#include "app/demo_services.h"
#include "app/frame.h"
#include "app/frame_stats.h"
#include "app/options.h"
#include "app/session_settings.h"
#include "engine/core/content/scene_loader.h"
#include "engine/core/engine.h"
#include "engine/platform/curl/curl_http.h"
#include "engine/platform/gles2/gles2_renderer.h"
#include "engine/platform/gles2/png_writer.h"
#include "engine/platform/glfw/glfw_window.h"
#include "engine/platform/house_ads/house_ads.h"
#include "engine/platform/keyboard/overlay_keyboard.h"
#include "engine/platform/openal/openal_audio.h"
#include "engine/platform/process_memory.h"
#include "engine/platform/sqlite/sqlite_settings.h"
#include "engine/platform/zlib/zlib_compressor.h"
#include "game/register.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    const auto started = Clock::now();
    engine::keepLargeBlocksApart();
    app::Options o;
    o.contentDir = FROG_CONTENT_DIR;
    o.assetDir = FROG_ASSET_DIR;
    std::string error;
    if (!app::parseOptions(argc, argv, o, error)) {
        if (!error.empty()) std::fprintf(stderr, "frogpond: %s\n", error.c_str());
        std::fputs(app::usage(), stderr);
        return error.empty() ? 0 : 2;
    }

    app::FrameStats stats;
    engine::GlfwWindowDesc wd;
    wd.width = o.width;
    wd.height = o.height;
    wd.visible = !o.hidden;
    wd.vsync = o.fpsCap == 0 && !o.stats;
    engine::GlfwWindow window(wd);
    if (!window.ok()) {
        std::fprintf(stderr, "frogpond: %s\n", window.error().c_str());
        return 1;
    }
    // Declared before the renderer, which waits for the upload through it before letting it go.
    std::unique_ptr<engine::GlfwSharedContext> uploads = window.sharedContext();
    engine::Gles2RendererDesc rd{o.assetDir, o.contentDir, {}};
    if (uploads) {
        rd.firstScene = o.scene;
        rd.enterUploads = [&uploads] { uploads->makeCurrent(); };
        rd.leaveUploads = [] { engine::GlfwSharedContext::release(); };
    }
    stats.startupStep("window", since(started));
    engine::Gles2Renderer renderer(rd);
    renderer.setLogSink(say);
    if (!renderer.ok()) {
        std::fprintf(stderr, "frogpond: cannot draw: %s\n", renderer.error().c_str());
        return 1;
    }
    stats.startupStep("renderer", since(started));
    engine::OpenAlAudio audio(renderer.manifest());
    audio.setLogSink(say);
    engine::SqliteSettings stored(o.dataDir.empty() ? std::string() : o.dataDir + "/settings.db");
    stats.startupStep("sound and settings", since(started));
    if (!stored.ok()) std::fprintf(stderr, "frogpond: settings are not kept this run: %s\n", stored.error().c_str());
    app::SessionSettings settings(stored);
    if (!o.serverUrl.empty()) {
        engine::SettingValue url;
        url.s = o.serverUrl;
        settings.setForRun("serverUrl", url);
    }
    engine::CurlHttp http;
    engine::OverlayKeyboard keyboard;
    engine::HouseAds ads;
    ads.setLogSink(say);

    engine::Registry registry;
    game::registerAll(registry);
    registry.add<app::demoScroll>();
    registry.add<app::demoServices>();
    engine::SceneLoader loader(o.contentDir, registry);
    uint64_t seed = o.seed ? *o.seed : static_cast<uint64_t>(Clock::now().time_since_epoch().count());
    engine::ZlibCompressor compressor;
    std::random_device entropy;
    engine::Services services{&settings, &http, &keyboard, &ads, &audio, &compressor, [&entropy] {
                                  return (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
                              }};
    engine::Engine engine(
        registry, [&](engine::World& w, int index) { return loader.build(w, index); }, services, seed);
    engine.recorder().setTicksPerSecond(frameloop::kTicksPerSecond);
    engine.log().setSink(
        [&](const std::string& line) { std::fprintf(stderr, "[%lld] %s\n", engine.frame(), line.c_str()); });
    window.connect(&engine.input(), &keyboard);
    engine.setScreen(window.framebufferSize());
    engine.boot(o.scene);
    stats.startupStep("scene", since(started));

    frameloop::FrameParts frame{engine,
                                renderer,
                                ads,
                                [&](engine::ScreenOverlay& overlay, int w, int h) {
                                    keyboard.fillOverlay(overlay, w, h, engine.elapsed());
                                },
                                {}};
    const double minFrame = o.fpsCap > 0 ? 1.0 / o.fpsCap : 0.0;
    auto last = Clock::now();
    int exitCode = 0;
    while (true) {
        auto frameStart = Clock::now();
        window.pollEvents();
        if (window.closeRequested() || engine.quitRequested()) break;
        double sinceLast = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        engine::ScreenSize fb = window.framebufferSize();
        frameloop::stepFrame(frame, fb, sinceLast);
        if (engine.frame() == 1) stats.startupStep("first step", since(started));
        frameloop::drawFrame(frame, fb);
        if (engine.frame() == 1) stats.startupStep("first draw", since(started));
        for (const auto& shot : o.screenshots) {
            if (shot.frame != engine.frame()) continue;
            if (engine::writePng(shot.file, fb.width, fb.height, renderer.readPixels(fb.width, fb.height))) {
                std::fprintf(stderr, "frogpond: frame %lld written to %s\n", shot.frame, shot.file.c_str());
            } else {
                std::fprintf(stderr, "frogpond: cannot write %s\n", shot.file.c_str());
                exitCode = 1;
            }
        }
        window.swapBuffers();
        if (engine.frame() == 1) {
            stats.startupStep("first swap", since(started));
            stats.firstFrame(since(started));
            // The first draw took the pages; the context that uploaded them is memory held for nothing, and
            // what its thread freed the C library would keep.
            renderer.finishUploads();
            uploads.reset();
            engine::returnFreedMemory();
        } else stats.frame(since(frameStart));
        if (engine.frame() == 31) stats.steadyFrom(31);
        if (o.frames > 0 && engine.frame() >= o.frames) break;
        if (minFrame > 0) {
            double left = minFrame - since(frameStart);
            if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
    }
    for (const auto& shot : o.screenshots)
        if (shot.frame > engine.frame()) {
            std::fprintf(stderr, "frogpond: the run ended at frame %lld, before screenshot frame %lld (%s)\n",
                         engine.frame(), shot.frame, shot.file.c_str());
            exitCode = 1;
        }
    if (o.stats) {
        engine::ScreenSize fb = window.framebufferSize();
        std::fputs(stats.report(fb.width, fb.height, window.glDescription()).c_str(), stdout);
    }
    return exitCode;
}
