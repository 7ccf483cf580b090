// Prints where a player taps the game's controls on a screen of a given size, one "x y weight" line each
// (pixels from the top left), by building the real scenes headless. The memory session's tapper reads them.
// usage: control_points [WxH]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/headless_runner/runner.h"

namespace {

struct Control {
    const char* name;
    double weight;  // share of the taps
};

void print(headless::Run& run, const Control& c, int height) {
    engine::Vec2 p{};
    if (run.pointOn(c.name, p)) std::printf("%.0f %.0f %.3f\n", p.x, height - p.y, c.weight);
    else std::fprintf(stderr, "control_points: %s is not on screen\n", c.name);
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1080, height = 1920;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: control_points [WxH]\n");
        return 2;
    }
    headless::Options o;
    o.screen = {width, height};

    o.scene = 0;
    headless::Run title(o);
    title.boot();
    title.stepFrames(30);
    for (const Control& c :
         {Control{"btn_Start", 0.25}, Control{"btn_ScoreRank", 0.03}, Control{"btn_BestScoreRank", 0.01}})
        print(title, c, height);

    // The round runs to its end by itself; the end panel's restart button shows then.
    o.scene = 1;
    headless::Run round(o);
    round.boot();
    round.stepFrames(30);
    for (const char* pad : {"pad1", "pad2", "pad3"}) print(round, Control{pad, 0.15}, height);
    for (int k = 0; k < 6000 && !round.world().findActive("restart"); ++k) round.stepFrames(1);
    round.stepFrames(120);
    print(round, Control{"restart", 0.15}, height);
    return 0;
}
