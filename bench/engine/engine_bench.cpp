// Headless frame cost of a busy scene: 1,000 objects, each moving every frame and running a sequence.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/engine.h"
#include "engine/fakes/counting_new.h"
#include "engine/fakes/fake_keyboard.h"
#include "engine/fakes/memory_settings.h"
#include "engine/fakes/recording_ads.h"
#include "engine/fakes/scripted_http.h"

namespace {

// Drifts towards a point and pulses its scale on a timed loop.
class Drifter : public engine::BehaviourOf<Drifter> {
public:
    static constexpr const char* kClassName = "Drifter";
    // Started once per object; the sequence has no end, so later frames still have one to resume.
    void onStart() override { run(pulse()); }
    void onUpdate() override {
        // Moves a share of what is left, not a fixed distance: at 1/60 s the factor is about
        // 0.0083, so steps shrink as the object nears the point but the position is still written
        // each frame.
        object().setPosition(engine::lerp(object().position(), {10, 100, 0}, deltaTime() * 0.5f));
    }
    engine::Sequence pulse() {
        // Both waits suspend the loop, which would otherwise spin inside a single frame.
        for (;;) {
            object().setLocalScale({1.1f, 1.1f, 1});
            co_await seconds(0.1);
            object().setLocalScale({1, 1, 1});
            co_await nextFrame();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
    engine::Registry registry;
    engine::MemorySettings settings;
    engine::ScriptedHttp http;
    engine::FakeKeyboard keyboard;
    engine::RecordingAds ads;
    engine::Engine eng(
        registry,
        [](engine::World& w, int) {
            // Integer division and remainder lay the objects out ten to a row: i = 237 lands at x
            // 7, y 23.
            for (int i = 0; i < 1000; ++i) {
                auto& o = w.create("obj" + std::to_string(i));
                o.setPosition({static_cast<float>(i % 10), static_cast<float>(i / 10), 0});
                o.addRenderer();
                o.addBehaviour(std::make_unique<Drifter>());
            }
            return true;
        },
        engine::Services{&settings, &http, &keyboard, &ads, nullptr}, 1);
    eng.boot(0);
    for (int i = 0; i < 120; ++i) eng.step(1.0 / 60);  // warm up: starts done, sequences running

    // The counter is a running total, read after the warm-up so that building the scene and the
    // first steps stay out of the difference.
    long long before = counting::allocations;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) eng.step(1.0 / 60);
    auto t1 = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(t1 - t0).count();
    double fps = frames / seconds;
    // Divided as a double so that rare allocations still show: 500 over 20000 frames give 0.025.
    double allocPerFrame = static_cast<double>(counting::allocations - before) / frames;
    std::printf(
        "{\"benchmark\":\"engine_1000_objects\",\"frames\":%d,\"seconds\":%.4f,\"framesPerSecond\":%.0f,"
        "\"goalFramesPerSecond\":20000,\"allocationsPerFrame\":%.3f}\n",
        frames, seconds, fps, allocPerFrame);
    return 0;
}
