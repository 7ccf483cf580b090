/*
 * Builds the desktop game out of its parts and drives it frame by frame. The constructor creates
 * each part after the ones it refers to; when the window or the renderer fails, it leaves a
 * message in error_ and returns early, and run() then gives 1 without touching the missing engine.
 * Each turn of run() polls input, steps, draws, takes screenshots, swaps and records timings, in
 * that order. exitCode_ gathers screenshot failures without stopping the run.
 */
#include "app/desktop_game.h"

#include <cstdio>
#include <future>
#include <thread>

#include "app/demo_scroll.h"
#include "app/demo_services.h"
#include "engine/platform/gles2/png_writer.h"
#include "engine/platform/process_memory.h"
#include "game/common/round_recording.h"
#include "game/register.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

DesktopGame::DesktopGame(const Options& options, Clock::time_point started) : o_(options), started_(started) {
    engine::GlfwWindowDesc wd;
    wd.width = o_.width;
    wd.height = o_.height;
    wd.visible = !o_.hidden;
    // The swap is inside the measured frame time, so waiting for the display would distort the
    // statistics; a frame cap does its own waiting in run().
    wd.vsync = o_.fpsCap == 0 && !o_.stats;
    window_ = std::make_unique<engine::GlfwWindow>(wd);
    if (!window_->ok()) {
        error_ = window_->error();
        return;
    }
    // Sound opens beside the shaders and the first pictures: it needs neither the context nor the pages.
    std::future<std::unique_ptr<engine::OpenAlAudio>> sound = std::async(std::launch::async, [this] {
        // Runs on another thread and reads only o_, which nothing changes meanwhile.
        return std::make_unique<engine::OpenAlAudio>(engine::AssetManifest::load(o_.assetDir, o_.contentDir));
    });
    // May be null; the renderer is then given neither a first scene nor the upload hooks.
    uploads_ = window_->sharedContext();
    engine::Gles2RendererDesc rd{o_.assetDir, o_.contentDir, {}};
    if (uploads_) {
        rd.firstScene = o_.scene;
        rd.enterUploads = [this] { uploads_->makeCurrent(); };
        rd.leaveUploads = [] { engine::GlfwSharedContext::release(); };
    }
    stats_.startupStep("window", since(started_));
    renderer_ = std::make_unique<engine::Gles2Renderer>(rd);
    renderer_->setLogSink(say);
    // Waits for the sound thread, and comes before the renderer check so that both outcomes go on
    // with the thread's work finished.
    audio_ = sound.get();
    if (!renderer_->ok()) {
        error_ = "cannot draw: " + renderer_->error();
        return;
    }
    // A run that is to repeat draws every frame with the pictures' covers, as the game does from its first
    // seconds on.
    if (o_.fixedStep) renderer_->waitForCovers();
    stats_.startupStep("renderer", since(started_));
    audio_->setLogSink(say);
    stored_ = std::make_unique<engine::SqliteSettings>(o_.dataDir.empty() ? std::string()
                                                                          : o_.dataDir + "/settings.db");
    stats_.startupStep("sound and settings", since(started_));
    if (!stored_->ok())
        std::fprintf(stderr, "frogpond: settings are not kept this run: %s\n", stored_->error().c_str());
    // Keeps a reference to *stored_, which is declared earlier and therefore destroyed later.
    settings_ = std::make_unique<SessionSettings>(*stored_);
    if (!o_.serverUrl.empty()) {
        engine::SettingValue url;
        url.s = o_.serverUrl;
        settings_->setForRun("serverUrl", url);
    }
    ads_.setLogSink(say);

    // Registration comes before boot() so that the first scene can find its behaviours by class
    // name.
    game::registerAll(registry_);
    registry_.add<demoScroll>();
    registry_.add<demoServices>();
    loader_ = std::make_unique<engine::SceneLoader>(o_.contentDir, registry_);
    // Tests whether a seed was given, not its value, so an explicit seed of 0 is used and does not
    // fall back to the clock.
    uint64_t seed = o_.seed ? *o_.seed : static_cast<uint64_t>(Clock::now().time_since_epoch().count());
    // A fresh seed for each recorded round, from the system's entropy.
    auto freshSeed = [this] { return (static_cast<uint64_t>(entropy_()) << 32) ^ entropy_(); };
    // The services are plain pointers to members of this object. Those members are declared before
    // engine_, so they outlive it.
    engine::Services services{settings_.get(), &http_, &keyboard_, &ads_, audio_.get(), &compressor_, freshSeed};
    services.roundTickets = true;
    auto scenes = [this](engine::World& w, int index) { return loader_->build(w, index); };
    // The round content is passed as a function because WatchView asks for it when a first
    // recording is opened, which keeps that work out of the startup.
    watch_ = std::make_unique<frameloop::WatchView>(
        registry_, scenes, [this] { return game::roundContent(*loader_); }, ads_);
    // Gives an empty string when the round starts playing, otherwise the reason it did not.
    services.watchRound = [this](const std::string& recording) { return watch_->begin(recording); };
    engine_ = std::make_unique<engine::Engine>(registry_, scenes, services, seed);
    engine::Engine& e = *engine_;
    // Must be the same tick rate as the StepClock in FrameParts, or recorded steps would not match
    // the steps played.
    e.recorder().setTicksPerSecond(frameloop::kTicksPerSecond);
    game::nameRecordings(e, *loader_, "desktop");
    e.log().setSink([&e](const std::string& line) { std::fprintf(stderr, "[%lld] %s\n", e.frame(), line.c_str()); });
    window_->connect(&e.input(), &keyboard_);
    e.setScreen(window_->framebufferSize());
    e.boot(o_.scene);
    stats_.startupStep("scene", since(started_));
    // Holds references to the engine, the renderer and the ads, so it is made last and, being
    // declared after them, destroyed first.
    frame_ = std::make_unique<frameloop::FrameParts>(
        frameloop::FrameParts{e,
                              *renderer_,
                              ads_,
                              [this](engine::ScreenOverlay& overlay, int w, int h) {
                                  keyboard_.fillOverlay(overlay, w, h, engine_->elapsed());
                              },
                              {}});
    frame_->watch = watch_.get();
}

DesktopGame::~DesktopGame() = default;

// Returns 1 at once after a failed start. Otherwise it loops until a hook, the window, the game or
// the frame limit ends it.
int DesktopGame::run(const FrameHooks& hooks) {
    if (!error_.empty()) return 1;
    engine::Engine& e = *engine_;
    const double minFrame = o_.fpsCap > 0 ? 1.0 / o_.fpsCap : 0.0;
    auto last = Clock::now();
    while (true) {
        auto frameStart = Clock::now();
        if (hooks.before && !hooks.before(e)) break;
        window_->pollEvents();
        if (window_->closeRequested() || e.quitRequested()) break;
        // Measured from one frame start to the next, so it includes the last frame's swap and
        // sleep. A fixed step ignores the clock, which makes runs comparable.
        double sinceLast = o_.fixedStep ? 1.0 / 60 : std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        engine::ScreenSize fb = window_->framebufferSize();
        frameloop::stepFrame(*frame_, fb, sinceLast);
        if (e.frame() == 1) stats_.startupStep("first step", since(started_));
        frameloop::drawFrame(*frame_, fb);
        if (e.frame() == 1) stats_.startupStep("first draw", since(started_));
        // Has to come before the swap: the back buffer's contents are undefined afterwards.
        takeScreenshots();
        window_->swapBuffers();
        // Taken after the swap but before the sleep below. The first frame counts as startup and
        // is not added to the frame times.
        double work = since(frameStart);
        if (e.frame() == 1) firstFrameDone();
        else stats_.frame(work);
        if (hooks.after) hooks.after(e, work);
        if (e.frame() == 31) stats_.steadyFrom(31);
        if (o_.frames > 0 && e.frame() >= o_.frames) break;
        if (minFrame > 0) {
            // With a cap of 50, minFrame is 20 ms; a frame that took 12 ms sleeps for 8. A frame
            // that took longer does not sleep, and the next one does not make up for it.
            double left = minFrame - since(frameStart);
            if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
    }
    // A picture asked for at frame 120 in a run that ended at 100 makes the exit status 1, so a
    // script notices that the file is absent.
    for (const auto& shot : o_.screenshots)
        if (shot.frame > e.frame()) {
            std::fprintf(stderr, "frogpond: the run ended at frame %lld, before screenshot frame %lld (%s)\n",
                         e.frame(), shot.frame, shot.file.c_str());
            exitCode_ = 1;
        }
    if (o_.stats) {
        engine::ScreenSize fb = window_->framebufferSize();
        std::fputs(stats_.report(fb.width, fb.height, window_->glDescription()).c_str(), stdout);
    }
    return exitCode_;
}

void DesktopGame::firstFrameDone() {
    stats_.startupStep("first swap", since(started_));
    stats_.firstFrame(since(started_));
    // The first draw took the pages; the context that uploaded them is memory held for nothing, and what
    // its thread freed the C library would keep.
    renderer_->finishUploads();
    // Only after finishUploads(), since the hook given to the renderer dereferences uploads_.
    uploads_.reset();
    engine::returnFreedMemory();
}

void DesktopGame::takeScreenshots() {
    engine::ScreenSize fb = window_->framebufferSize();
    for (const auto& shot : o_.screenshots) {
        // Compares for equality, so several files can be written from the same frame.
        if (shot.frame != engine_->frame()) continue;
        if (engine::writePng(shot.file, fb.width, fb.height, renderer_->readPixels(fb.width, fb.height))) {
            std::fprintf(stderr, "frogpond: frame %lld written to %s\n", shot.frame, shot.file.c_str());
        } else {
            std::fprintf(stderr, "frogpond: cannot write %s\n", shot.file.c_str());
            exitCode_ = 1;
        }
    }
}

}  // namespace app
