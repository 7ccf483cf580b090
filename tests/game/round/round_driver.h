#pragma once
// Plays the real round scene: finds the round's behaviours and taps the pad the next leaf needs.
#include <memory>
#include <string>

#include "common/run_helpers.h"
#include "game/round/button.h"
#include "game/round/frog.h"
#include "game/round/frogEmo.h"
#include "game/round/lotusLeaf.h"
#include "game/round/lotusLeafCreat.h"
#include "game/round/moveBase.h"

namespace roundtest {

// The frame on which the countdown shows "START" at 60 fps (the rig starts on frame 1).
constexpr long long kStartFrame = 211;

struct Round {
    std::unique_ptr<headless::Run> run;

    explicit Round(uint64_t seed = 1, engine::ScreenSize screen = {1080, 1920}, const std::string& script = "",
                   bool record = false, const std::string& contentDir = FROG_CONTENT_DIR, double fps = 60) {
        headless::Options o = test::options(1, seed, screen);
        o.fps = fps;
        o.record = record;
        o.contentDir = contentDir;
        run = std::make_unique<headless::Run>(o);
        if (!script.empty()) { EXPECT_TRUE(run->addScript(script).empty()); }
        run->boot();
    }

    engine::SceneObject* obj(const std::string& name) { return test::object(*run, name); }
    template <class T>
    T* get(const std::string& name) {
        engine::SceneObject* o = obj(name);
        return o ? o->template behaviour<T>() : nullptr;
    }
    game::frog& frog() { return *get<game::frog>("frog"); }
    game::moveBase& rig() { return *get<game::moveBase>("moveBase"); }
    game::lotusLeafCreat& field() { return *get<game::lotusLeafCreat>("screen"); }
    long long frame() { return run->engine().frame(); }
    void to(long long f) { run->stepTo(f); }
    void step(long long n = 1) { run->stepFrames(n); }

    // Presses an object (the press reaches it in the next frame's input) and lifts it one frame later.
    void tap(const std::string& name) {
        engine::Vec2 p;
        ASSERT_TRUE(run->pointOn(name, p)) << name;
        run->engine().input().pointerDown(p);
        step();
        run->engine().input().pointerUp(p);
        step();
    }

    // The pad whose direction holds the frog's next leaf.
    std::string padForNextLeaf() {
        engine::SceneObject* leaf = run->world().findActive("lotusLeaf" + std::to_string(frog().num));
        if (!leaf) return "pad2";
        float dx = leaf->position().x - obj("frog")->position().x;
        return dx > 0.5f ? "pad1" : dx < -0.5f ? "pad3" : "pad2";
    }

    bool resting() { return !frog().state && !frog().stateFail && !frog().gameOver; }

    // Lands `n` more jumps, each as soon as the frog rests; false when the round ended first.
    bool land(int n) {
        for (int k = 0; k < n; ++k) {
            while (!(rig().start && resting())) {
                if (frog().gameOver || frame() > 200000) return false;
                step();
            }
            int target = game::lotusLeafCreat::i + 1;
            tap(padForNextLeaf());
            while (game::lotusLeafCreat::i < target) {
                if (frog().gameOver || !rig().start) return false;
                step();
            }
        }
        return true;
    }
};

// Makes an object of that name when the scene has none yet, for checks that only need it to exist.
inline engine::SceneObject& ensure(headless::Run& run, const std::string& name, bool active = true) {
    engine::SceneObject* o = run.world().findAny(name);
    if (!o) {
        o = &run.world().create(name);
        o->setActive(active);
    }
    return *o;
}

inline int clonesOf(headless::Run& run, const std::string& source) {
    int n = 0;
    for (const auto& o : run.world().objects())
        if (o->clonedFrom() == source && !o->destroyPending()) ++n;
    return n;
}

inline bool logged(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace roundtest
