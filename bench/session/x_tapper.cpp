// Taps the X screen like a restless player: a fixed-seed stream of taps, mostly on the lower third where the
// jump pads are, for a given number of seconds. Used to keep the desktop game busy during a memory session.
// usage: x_tapper SECONDS [SEED] [TAPS_PER_SECOND]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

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
    while (std::chrono::steady_clock::now() < end) {
        // Three taps in four on the pad row, the rest anywhere (buttons, boards, panels).
        bool pads = unit(random) < 0.75;
        int x = static_cast<int>(unit(random) * width);
        int y = static_cast<int>(pads ? height * (0.75 + 0.25 * unit(random)) : unit(random) * height);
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
