/*
 * Declares the command line options and ties each to a field of Options, whose defaults stay when
 * an option is absent. Values with their own syntax go through a parser that gives nullopt for bad
 * text. The same parser serves first as the check and then to store the value, so the dereference
 * happens only on text that has already been accepted.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include "engine/core/format/number_format.h"

namespace app {

namespace {

// Both limits are inclusive: 64x64 and 8192x8192 pass, 63x960 does not.
std::optional<std::pair<int, int>> windowSize(const std::string& text) {
    auto wh = engine::parseSize(text);
    if (!wh || wh->first < 64 || wh->second < 64 || wh->first > 8192 || wh->second > 8192) return std::nullopt;
    return wh;
}

// "FRAME:FILE.png", frames counted from 1.
std::optional<Screenshot> screenshot(const std::string& text) {
    // Splits at the first colon, so "30:a:b.png" means frame 30 and file "a:b.png".
    auto colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
    auto frame = engine::parseInteger(text.substr(0, colon));
    if (!frame || *frame < 1) return std::nullopt;
    return Screenshot{*frame, text.substr(colon + 1)};
}

// A CLI11 check returns an empty string to accept and a message to refuse. Text that is no number
// becomes -1 and is refused too.
std::string notNegative(const std::string& text) {
    return engine::parseDecimal(text).value_or(-1) >= 0 ? "" : "wants a number, 0 or more";
}

}  // namespace

void addOptions(CLI::App& cli, Options& o) {
    cli.add_option_function<std::string>(
           "--size", [&o](const std::string& v) { std::tie(o.width, o.height) = *windowSize(v); },
           "window size in pixels (default 540x960)")
        ->type_name("WxH")
        ->check([](const std::string& v) { return windowSize(v) ? "" : "wants WxH, for example 540x960"; });
    cli.add_option("--scene", o.scene, "start scene: 0 title, 1 round (default 0)")->type_name("N")->check(notNegative);
    // A callback sets the optional, so it stays unset unless the option is given.
    cli.add_option_function<uint64_t>(
           "--seed", [&o](uint64_t s) { o.seed = s; }, "random seed (default: from the clock)")
        ->type_name("N");
    cli.add_option("--fps-cap", o.fpsCap, "frames a second at most (default: the display's pace)")
        ->type_name("N")
        ->check(notNegative);
    cli.add_option("--frames", o.frames, "frames to run, then quit (default: until the window closes)")
        ->type_name("N")
        ->check(notNegative);
    // Bound to no variable: each accepted value is appended to the list by the last callback.
    cli.add_option("--screenshot", "writes what the screen shows at FRAME (counted from 1); may repeat")
        ->type_name("FRAME:FILE.png")
        ->check([](const std::string& v) { return screenshot(v) ? "" : "wants FRAME:FILE.png (frames count from 1)"; })
        ->each([&o](const std::string& v) { o.screenshots.push_back(*screenshot(v)); });
    cli.add_option("--content", o.contentDir, "scene content folder")->type_name("DIR");
    cli.add_option("--assets", o.assetDir, "pictures and sounds folder")->type_name("DIR");
    cli.add_option("--data", o.dataDir, "settings folder (default: the XDG data folder)")->type_name("DIR");
    cli.add_option("--server", o.serverUrl, "ranking server address")->type_name("URL");
    cli.add_flag("--stats", o.stats, "prints startup, frame time and memory figures at the end");
    cli.add_flag("--hidden", o.hidden, "no visible window (benchmarks)");
    cli.add_flag("--fixed-step", o.fixedStep, "every frame steps 1/60 s, drawn the same way each run");
}

}  // namespace app
