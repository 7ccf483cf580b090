// The desktop game: window, pictures, text, sound, settings, network, keyboard panel and house ads
// joined to the engine, one frame at a time.
#include <chrono>
#include <cstdio>

#include <CLI/CLI.hpp>

#include "app/desktop_game.h"
#include "app/options.h"
#include "engine/platform/process_memory.h"

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    engine::keepLargeBlocksApart();
    app::Options o;
    o.contentDir = FROG_CONTENT_DIR;
    o.assetDir = FROG_ASSET_DIR;
    CLI::App cli("The frog game in a window.", "frogpond");
    app::addOptions(cli, o);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) { return cli.exit(e) == 0 ? 0 : 2; }
    app::DesktopGame game(o, started);
    if (!game.error().empty()) {
        std::fprintf(stderr, "frogpond: %s\n", game.error().c_str());
        return 1;
    }
    return game.run();
}
