// Allocations per frame in the real scenes, headless at 60 fps: title idle, title with the pointer resting
// on a button, the round's countdown, the round with the frog waiting, and a round being played (clones
// allocate, so that one has no goal).
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/fakes/counting_new.h"
#include "game/round/frog.h"
#include "game/round/lotusLeafCreat.h"
#include "game/round/moveBase.h"
#include "tools/headless_runner/runner.h"

namespace {

headless::Options sceneOptions(int scene) {
    headless::Options o;
    o.scene = scene;
    return o;
}

void report(const char* scene, long long frames, long long counted) {
    std::printf(
        "{\"benchmark\":\"scene_allocations\",\"scene\":\"%s\",\"frames\":%lld,\"allocationsPerFrame\":%.3f,"
        "\"goalAllocationsPerFrame\":0}\n",
        scene, frames, frames > 0 ? static_cast<double>(counted) / frames : 0.0);
}

// Steps from frame `from` to frame `to` and reports the allocations of those frames.
void measure(headless::Run& run, const char* scene, long long from, long long to) {
    run.stepTo(from);
    long long before = counting::allocations;
    run.stepTo(to);
    report(scene, to - from, counting::allocations - before);
}

// Taps the pad each next leaf needs, as a player would, for `frames` frames from the countdown's end.
void playRound(const char* scene, int frames) {
    headless::Run run(sceneOptions(1));
    run.boot();
    auto* f = run.world().findAny("frog")->behaviour<game::frog>();
    auto* rig = run.world().findAny("moveBase")->behaviour<game::moveBase>();
    run.stepTo(215);
    long long before = counting::allocations, counted = 0;
    engine::Vec2 pressed{};
    bool holding = false;
    for (int k = 0; k < frames && run.engine().sceneIndex() == 1; ++k, ++counted) {
        engine::Input& input = run.engine().input();
        if (holding) {
            input.pointerUp(pressed);
            holding = false;
        } else if (rig->start && !f->state && !f->stateFail && !f->gameOver) {
            engine::SceneObject* leaf = run.world().findActive("lotusLeaf" + std::to_string(f->num));
            engine::SceneObject* frog = run.world().findActive("frog");
            if (leaf && frog) {
                float dx = leaf->position().x - frog->position().x;
                if (run.pointOn(dx > 0.5f ? "pad1" : dx < -0.5f ? "pad3" : "pad2", pressed)) {
                    input.pointerDown(pressed);
                    holding = true;
                }
            }
        }
        run.stepFrames(1);
    }
    report(scene, counted, counting::allocations - before);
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
    playRound("round, played", static_cast<int>(frames) * 3);
    return 0;
}
