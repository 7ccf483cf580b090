// Taps the X screen like a restless player for a given number of seconds: a fixed-seed stream of taps on the
// game's controls (jump pads, start, retry, ranking boards) and now and then anywhere. Keeps the desktop game
// busy during a memory session.
// usage: x_tapper SECONDS [SEED] [TAPS_PER_SECOND] [X,Y,WEIGHT ...]
// Controls given as pixels from the top left with their share of the taps (as control_points prints them)
// take the place of the built-in portrait layout.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    double rate = argc > 3 ? std::atof(argv[3]) : 4;
    Display* display = nullptr;
    for (int k = 0; k < 100 && !display; ++k) {
        display = XOpenDisplay(nullptr);
        if (!display) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!display) {
        std::fprintf(stderr, "x_tapper: no X display\n");
        return 1;
    }
    int width = DisplayWidth(display, DefaultScreen(display));
    int height = DisplayHeight(display, DefaultScreen(display));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long taps = 0;
    // Where the controls sit on a portrait screen, as fractions of its size from the top left, and how often
    // each is tapped; what is left over goes anywhere.
    struct Target {
        double x, y, weight;
    };
    std::vector<Target> targets = {
        {0.234, 0.913, 0.2}, {0.5, 0.913, 0.2},  {0.766, 0.913, 0.2},  // jump pads
        {0.5, 0.42, 0.12},                                             // start
        {0.25, 0.805, 0.1},                                            // retry on the round's end panel
        {0.41, 0.84, 0.04},  {0.81, 0.84, 0.02},                       // weekly board (and its close), best board
    };
    if (argc > 4) targets.clear();
    for (int k = 4; k < argc; ++k) {
        Target t{};
        if (std::sscanf(argv[k], "%lf,%lf,%lf", &t.x, &t.y, &t.weight) == 3) {
            t.x /= width;
            t.y /= height;
            targets.push_back(t);
        } else {
            std::fprintf(stderr, "x_tapper: %s is not X,Y,WEIGHT\n", argv[k]);
        }
    }
    while (std::chrono::steady_clock::now() < end) {
        double pick = unit(random), x01 = unit(random), y01 = unit(random);  // anywhere, when no control is picked
        for (const Target& t : targets) {
            if (pick < t.weight) {
                x01 = t.x + (unit(random) - 0.5) * 0.012;
                y01 = t.y + (unit(random) - 0.5) *
                                0.006;  // tight: on the title the pad row sits just above the board buttons
                break;
            }
            pick -= t.weight;
        }
        int x = static_cast<int>(x01 * width);
        int y = static_cast<int>(y01 * height);
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        ++taps;
        std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / rate));
    }
    XCloseDisplay(display);
    std::printf("%ld taps\n", taps);
    return 0;
}
