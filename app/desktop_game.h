#pragma once
// The desktop game put together: window, pictures, text, sound, settings, network, keyboard panel and house
// ads joined to the engine, run one frame at a time until the window closes, the game quits or the frame
// limit is reached. `frogpond` runs it as it is; the session benchmark runs it with a player.
// Does not parse the command line.
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "app/frame.h"
#include "app/frame_stats.h"
#include "app/options.h"
#include "app/session_settings.h"
#include "app/watch_view.h"
#include "engine/core/content/scene_loader.h"
#include "engine/core/engine.h"
#include "engine/platform/curl/curl_http.h"
#include "engine/platform/gles2/gles2_renderer.h"
#include "engine/platform/glfw/glfw_window.h"
#include "engine/platform/house_ads/house_ads.h"
#include "engine/platform/keyboard/overlay_keyboard.h"
#include "engine/platform/openal/openal_audio.h"
#include "engine/platform/sqlite/sqlite_settings.h"
#include "engine/platform/zlib/zlib_compressor.h"

namespace app {

// For a program that plays the game itself: called before each frame reads its input (false ends the run),
// and after each frame with the seconds its work took, the wait for the frame cap left out.
struct FrameHooks {
    std::function<bool(engine::Engine&)> before;
    std::function<void(engine::Engine&, double workSeconds)> after;
};

class DesktopGame {
public:
    // `started`: when the program began, for the startup figures.
    DesktopGame(const Options& options, std::chrono::steady_clock::time_point started);
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    // Empty when everything needed started; otherwise what did not (the game cannot run).
    const std::string& error() const { return error_; }
    // The exit status: 0, or 1 when a screenshot could not be written or was never reached.
    int run(const FrameHooks& hooks = {});

    const engine::GlfwWindow& window() const { return *window_; }

private:
    void firstFrameDone();
    void takeScreenshots();

    Options o_;
    std::chrono::steady_clock::time_point started_;
    std::string error_;
    FrameStats stats_;
    std::unique_ptr<engine::GlfwWindow> window_;
    // Before the renderer, which waits for the upload through it before letting it go.
    std::unique_ptr<engine::GlfwSharedContext> uploads_;
    std::unique_ptr<engine::Gles2Renderer> renderer_;
    std::unique_ptr<engine::OpenAlAudio> audio_;
    std::unique_ptr<engine::SqliteSettings> stored_;
    std::unique_ptr<SessionSettings> settings_;
    engine::CurlHttp http_;
    engine::OverlayKeyboard keyboard_;
    engine::HouseAds ads_;
    engine::Registry registry_;
    std::unique_ptr<engine::SceneLoader> loader_;
    engine::ZlibCompressor compressor_;
    std::random_device entropy_;
    std::unique_ptr<frameloop::WatchView> watch_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<frameloop::FrameParts> frame_;
    int exitCode_ = 0;
};

}  // namespace app
