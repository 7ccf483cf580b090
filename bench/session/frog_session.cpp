// The desktop game played by the session player, its taps sent through the X server as a mouse's are.
// Figures only. Two ways to play:
//   frog_session --play session --minutes N [frogpond options]
//     rounds, misses, boards and bonus games for N minutes of wall clock; prints one JSON line: resident
//     memory every 5 s and 1 s after each scene change, frame time and processor time per frame for each
//     view (title, board, round in play, round end, bonus game), and what was played.
//   frog_session --play round [frogpond options, e.g. --scene 1 --frames 600 --stats]
//     every jump lands, so the round never ends: the frame benchmark's round, without its end panels.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/desktop_game.h"
#include "app/frame_stats.h"
#include "app/options.h"
#include "bench/session/session_player.h"
#include "engine/platform/process_memory.h"

// Last: Xlib defines macros (None, Bool, ...) that collide with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;

// Taps through the X server at the window's place on the screen, released a few frames later.
class XTaps : public session::Taps {
public:
    XTaps(Display* display, const engine::GlfwWindow& window) : display_(display), window_(window) {}
    void tap(engine::Vec2 p) override {
        release();
        engine::Vec2 at = window_.position();
        int height = window_.framebufferSize().height;
        XTestFakeMotionEvent(display_, -1, int(at.x + p.x), int(at.y + float(height) - p.y), 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        pressed_ = 3;
    }
    void back() override {
        KeyCode code = XKeysymToKeycode(display_, XK_Escape);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XFlush(display_);
    }
    // Once a frame: lets go of the button when its frames are up.
    void frame() {
        if (pressed_ > 0 && --pressed_ == 0) release();
    }

private:
    void release() {
        if (pressed_ < 0) return;
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
        pressed_ = -1;
    }
    Display* display_;
    const engine::GlfwWindow& window_;
    int pressed_ = -1;  // frames until the release; -1 when up
};

struct ViewFigures {
    std::vector<double> work;  // seconds
    double processor = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = Clock::now();
    engine::keepLargeBlocksApart();
    std::string play = "session";
    double minutes = 2;
    app::Options o;
    o.contentDir = FROG_CONTENT_DIR;
    o.assetDir = FROG_ASSET_DIR;
    CLI::App cli("Plays the desktop game for minutes through X taps and prints its figures.", "frog_session");
    cli.add_option("--play", play, "a whole session with its menus, or rounds only (default session)")
        ->check(CLI::IsMember({"session", "round"}));
    cli.add_option("--minutes", minutes, "how long to play (default 2)")->check(CLI::PositiveNumber);
    app::addOptions(cli, o);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) { return cli.exit(e) == 0 ? 0 : 2; }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "frog_session: no X display\n");
        return 1;
    }
    int status = 0;
    {
        app::DesktopGame game(o, started);
        if (!game.error().empty()) {
            std::fprintf(stderr, "frog_session: %s\n", game.error().c_str());
            XCloseDisplay(display);
            return 1;
        }
        XTaps taps(display, game.window());
        session::Player player(taps, play == "round");
        const auto end = started + std::chrono::duration<double>(minutes * 60);
        std::map<std::string, ViewFigures> views;
        std::string samples, changes;
        long maxAfterFirstMinute = 0, ownAfterFirstMinute = 0;
        double nextSample = 0, lastProcessor = app::processorSeconds();
        auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
        auto sample = [&](std::string& to, double at, const char* what) {
            long kib = app::residentKiB();
            if (at >= 60) {
                maxAfterFirstMinute = std::max(maxAfterFirstMinute, kib);
                ownAfterFirstMinute = std::max(ownAfterFirstMinute, app::residentOwnKiB());
            }
            char line[96];
            std::snprintf(line, sizeof line, "%s[%.1f,%ld%s%s%s]", to.empty() ? "" : ",", at, kib, what ? ",\"" : "",
                          what ? what : "", what ? "\"" : "");
            to += line;
        };
        app::FrameHooks hooks;
        hooks.before = [&](engine::Engine& e) {
            if (play == "session" && Clock::now() >= end) return false;
            taps.frame();
            player.beforeFrame(e);
            return true;
        };
        hooks.after = [&](engine::Engine& e, double work) {
            double now = app::processorSeconds();
            // The first frames of a scene load its pictures and glyphs: they are the change, not the view.
            if (e.sceneFrame() > 30) {
                ViewFigures& v = views[session::viewName(player.view())];
                v.work.push_back(work);
                v.processor += now - lastProcessor;
            }
            lastProcessor = now;
            double at = seconds();
            if (e.sceneFrame() == 60) sample(changes, at, session::viewName(player.view()));
            if (at >= nextSample) {
                sample(samples, at, nullptr);
                nextSample += 5;
            }
        };
        status = game.run(hooks);
        if (play == "session") {
            std::string perView;
            for (const auto& [name, v] : views) {
                char line[256];
                std::snprintf(line, sizeof line,
                              "%s\"%s\":{\"frames\":%zu,\"p50Ms\":%.2f,\"p99Ms\":%.2f,\"processorMsPerFrame\":%.2f}",
                              perView.empty() ? "" : ",", name.c_str(), v.work.size(), percentile(v.work, 0.5) * 1000,
                              percentile(v.work, 0.99) * 1000,
                              v.work.empty() ? 0.0 : v.processor / double(v.work.size()) * 1000);
                perView += line;
            }
            std::printf(
                "{\"benchmark\":\"native_session\",\"minutes\":%g,\"elapsedSeconds\":%.0f,\"exit\":%d,"
                "\"rounds\":%d,\"landings\":%d,\"misses\":%d,\"boards\":%d,\"bonusGames\":%d,"
                "\"peakKiB\":%ld,\"maxAfterFirstMinuteKiB\":%ld,\"maxOwnAfterFirstMinuteKiB\":%ld,\"views\":{%s},"
                "\"sceneChangesKiB\":[%s],"
                "\"samplesKiB\":[%s]}\n",
                minutes, seconds(), status, player.rounds(), player.landings(), player.misses(), player.boards(),
                player.bonusGames(), app::peakResidentKiB(), maxAfterFirstMinute, ownAfterFirstMinute, perView.c_str(),
                changes.c_str(), samples.c_str());
        }
    }
    XCloseDisplay(display);
    return status;
}
