#pragma once
// The desktop game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace app {

struct Screenshot {
    long long frame;
    std::string file;
};

struct Options {
    int width = 540;
    int height = 960;
    int scene = 0;
    std::optional<uint64_t> seed;  // unset: from the clock
    double fpsCap = 0;             // 0: the display's pace
    long long frames = 0;          // 0: until the window closes
    std::vector<Screenshot> screenshots;
    std::string contentDir;
    std::string assetDir;
    std::string dataDir;  // empty: the XDG data folder
    std::string serverUrl;
    bool stats = false;      // print startup, frame time and memory figures at the end
    bool hidden = false;     // no visible window (benchmarks)
    bool fixedStep = false;  // every frame steps 1/60 s whatever the clock says, drawn the same way each run
};

// Adds the game's options to a command line; parsing it fills `out`.
void addOptions(CLI::App& cli, Options& out);

}  // namespace app
