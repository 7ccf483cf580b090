// Plays a long round headless at 60 fps, tapping the pad each next leaf needs, and reports frames per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/round/frog.h"
#include "game/round/lotusLeafCreat.h"
#include "game/round/moveBase.h"
#include "tools/headless_runner/runner.h"

namespace {

// The zeros stand as the result when the frog or the rig cannot be found, so such a round reports
// no frames and no time.
struct Figures {
    long long frames = 0;
    int landings = 0;
    double seconds = 0;
};

// Boots scene 1 with the given seed and drives it by taps until the scene changes. Setup and
// lookups come before the clock starts, so the seconds cover only the play loop.
Figures playRound(uint64_t seed, int wantedLandings) {
    headless::Options o;
    o.scene = 1;
    o.seed = seed;
    headless::Run run(o);
    run.boot();
    engine::World& world = run.world();
    auto* frogObject = world.findAny("frog");
    auto* f = frogObject ? frogObject->behaviour<game::frog>() : nullptr;
    auto* rigObject = world.findAny("moveBase");
    auto* rig = rigObject ? rigObject->behaviour<game::moveBase>() : nullptr;
    Figures out;
    if (!f || !rig) return out;

    auto began = std::chrono::steady_clock::now();
    engine::Vec2 pressed{};
    bool holding = false;
    // The frame limit ends a round that never leaves scene 1; at 60 fps it is about 28 minutes of
    // play.
    while (run.engine().sceneIndex() == 1 && run.engine().frame() < 100000) {
        engine::Input& input = run.engine().input();
        // A tap spans two passes: the press goes in before one step and the release before the
        // next, so the game gets a frame with the pad held. No new pad is chosen in the releasing
        // pass.
        if (holding) {
            input.pointerUp(pressed);
            holding = false;
        } else if (rig->start && !f->state && !f->stateFail && !f->gameOver) {
            int landings = game::lotusLeafCreat::i - 4;
            engine::SceneObject* leaf = world.findActive("lotusLeaf" + std::to_string(f->num));
            if (leaf && landings < wantedLandings) {
                float dx = leaf->position().x - frogObject->position().x;
                // With the frog at x 1.0, a leaf at 2.2 gives dx 1.2 and pad1, one at -0.2 gives
                // pad3, and one at 1.3 gives pad2.
                const char* pad = dx > 0.5f ? "pad1" : dx < -0.5f ? "pad3" : "pad2";
                // Past the wanted count the frog jumps the wrong way and the round runs to its end.
                if (run.pointOn(pad, pressed)) {
                    input.pointerDown(pressed);
                    holding = true;
                }
            } else if (leaf && run.pointOn(leaf->position().x > frogObject->position().x ? "pad3" : "pad1", pressed)) {
                input.pointerDown(pressed);
                holding = true;
            }
        }
        // Steps even when nothing was pressed, so a missing leaf or an off-screen pad is simply
        // tried again a frame later.
        run.stepFrames(1);
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    out.frames = run.engine().frame();
    out.landings = game::lotusLeafCreat::i - 4;
    return out;
}

}  // namespace

// usage: round_bench [LANDINGS] [ROUNDS] [--json]   (defaults: 220 landings, 3 rounds)
int main(int argc, char** argv) {
    // Flags and numbers may mix: "50 --json 2" means 50 landings and 2 rounds, since only
    // positional arguments are counted.
    int landings = 220, rounds = 3, positional = 0;
    bool json = false;
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        if (a == "--json") json = true;
        else if (positional++ == 0) landings = std::atoi(argv[k]);
        else rounds = std::atoi(argv[k]);
    }
    long long allFrames = 0;
    double allSeconds = 0;
    for (int k = 0; k < rounds; ++k) {
        // Seeds run 1, 2, 3 and so on, so repeated runs play the same seeds.
        Figures fig = playRound(static_cast<uint64_t>(k + 1), landings);
        allFrames += fig.frames;
        allSeconds += fig.seconds;
        if (!json)
            std::printf("round %d: %d landings, %lld frames (%.1f s of play) in %.3f s: %.0f frames/s\n", k + 1,
                        fig.landings, fig.frames, fig.frames / 60.0, fig.seconds,
                        fig.seconds > 0 ? fig.frames / fig.seconds : 0.0);
        else
            std::printf(
                "{\"benchmark\":\"round\",\"round\":%d,\"seed\":%d,\"wantedLandings\":%d,\"landings\":%d,"
                "\"frames\":%lld,\"seconds\":%.4f,\"framesPerSecond\":%.0f}\n",
                k + 1, k + 1, landings, fig.landings, fig.frames, fig.seconds,
                fig.seconds > 0 ? fig.frames / fig.seconds : 0.0);
    }
    // The total rate divides summed frames by summed seconds, so longer rounds weigh more: 100
    // frames in 1 s and 900 in 3 s give 250, not the mean of 200.
    if (json)
        std::printf(
            "{\"benchmark\":\"round_total\",\"rounds\":%d,\"wantedLandings\":%d,\"frames\":%lld,"
            "\"seconds\":%.4f,\"framesPerSecond\":%.0f,\"goalFramesPerSecond\":150000}\n",
            rounds, landings, allFrames, allSeconds, allSeconds > 0 ? allFrames / allSeconds : 0.0);
    return 0;
}
