// Allocations per frame in the real scenes, headless at 60 fps: title idle, title with the pointer resting
// on a button, the round's countdown, the round with the frog waiting, and a round being played.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/fakes/counting_new.h"
#include "tools/headless_runner/runner.h"
#include "tools/screenshot/autoplay.h"

namespace {

headless::Options sceneOptions(int scene) {
    headless::Options o;
    o.scene = scene;
    return o;
}

void report(const char* scene, long long frames, long long counted, bool goal = true) {
    std::printf(
        "{\"benchmark\":\"scene_allocations\",\"scene\":\"%s\",\"frames\":%lld,\"allocations\":%lld,"
        "\"allocationsPerFrame\":%.3f%s}\n",
        scene, frames, counted, frames > 0 ? static_cast<double>(counted) / frames : 0.0,
        goal ? ",\"goalAllocationsPerFrame\":0" : "");
}

// Steps from frame `from` to frame `to` and reports the allocations of those frames.
void measure(headless::Run& run, const char* scene, long long from, long long to) {
    run.stepTo(from);
    long long before = counting::allocations;
    run.stepTo(to);
    report(scene, to - from, counting::allocations - before);
}

// Plays up to `frames` frames of a round from the countdown's end, tapping the pad each next leaf needs;
// counts the frames played and their allocations.
void playFrames(headless::Run& run, int frames, long long& played, long long& allocations) {
    run.stepFrames(215);
    shots::PadPresser thumb;
    long long before = counting::allocations;
    for (played = 0; played < frames && run.engine().sceneIndex() == 1; ++played) {
        thumb.beforeFrame(run);
        run.stepFrames(1);
    }
    allocations = counting::allocations - before;
}

// A round played from the countdown's end. The first round on a fresh engine fills its pools (the most
// leaves, items and sequences at once, each kind for the first time); the figure is a later round's, as a
// player meets every round after the first.
void playRound(int frames) {
    headless::Run run(sceneOptions(1));
    run.boot();
    long long played = 0, allocations = 0;
    playFrames(run, frames, played, allocations);
    report("round, first played on a fresh engine", played, allocations, false);
    run.engine().loadScene(1);
    playFrames(run, frames, played, allocations);
    report("round, played", played, allocations);
}

}  // namespace

// usage: bench_scene_allocations [FRAMES]   (default 600 frames per idle scene)
int main(int argc, char** argv) {
    long long frames = argc > 1 ? std::atoll(argv[1]) : 600;
    {
        headless::Run run(sceneOptions(0));
        run.boot();
        measure(run, "title", 120, 120 + frames);
    }
    {
        headless::Run run(sceneOptions(0));
        run.boot();
        run.stepTo(60);
        engine::Vec2 p;
        if (run.pointOn("btn_Start", p)) run.engine().input().pointerMove(p);
        measure(run, "title, pointer resting on start", 120, 120 + frames);
    }
    {
        headless::Run run(sceneOptions(1));
        run.boot();
        // Idle stretches: the frames where the countdown steps on, the round starts and the dummy fly goes
        // (31, 211, 271) each make a thing for the first time, and are left out.
        measure(run, "round countdown, between its steps", 32, 210);
        measure(run, "round, frog waiting", 272, 389);
    }
    playRound(static_cast<int>(frames) * 3);
    return 0;
}
