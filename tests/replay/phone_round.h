#pragma once
// The game as a phone plays it: it starts on the title, steps in whole milliseconds as a 60 Hz display
// hands them out (16, 17, 17, ...), and is tapped where a finger would be. What a round read from before
// it began (time on the title, a board visit, stored values) is set up the way a player leaves it.
#include <string>

#include "engine/core/replay/step_clock.h"
#include "played_round.h"

namespace replaytest {

struct Phone {
    headless::Run run;
    engine::StepClock clock;
    double display = 0;
    uint64_t jitter = 0;  // a display a fraction of a millisecond late now and then, from a fixed sequence

    explicit Phone(uint64_t seed, engine::ScreenSize screen = {1080, 1920})
        : run(titleOptions(seed, screen)), jitter(seed) {
        run.engine().recorder().setTicksPerSecond(clock.ticksPerSecond());
        run.boot();
    }
    static headless::Options titleOptions(uint64_t seed, engine::ScreenSize screen) {
        headless::Options o = test::options(0, seed, screen);
        o.record = true;  // packs uploads; the start pad starts each round's recording
        return o;
    }
    engine::Engine& engine() { return run.engine(); }
    engine::World& world() { return run.world(); }
    long long frame() { return engine().frame(); }
    void step(long long n = 1) {
        for (long long k = 0; k < n; ++k) {
            jitter = jitter * 6364136223846793005ULL + 1442695040888963407ULL;
            display += 1.0 / 60.0 + static_cast<double>(jitter >> 40) / double(1ULL << 24) * 0.0008;
            engine().step(clock.step(display));
        }
    }
    template <class Done>
    bool until(Done done, long long most = 100000) {
        for (long long k = 0; k < most; ++k, step())
            if (done()) return true;
        return false;
    }
    void tap(const std::string& name) { ASSERT_TRUE(tapIfThere(name)) << name; }
    bool tapIfThere(const std::string& name) {
        engine::Vec2 p;
        if (!run.pointOn(name, p)) return false;
        engine().input().pointerDown(p);
        step();
        engine().input().pointerUp(p);
        step();
        return true;
    }
    template <class T>
    T* get(const std::string& name) {
        engine::SceneObject* o = world().findAny(name);
        return o ? o->template behaviour<T>() : nullptr;
    }

    // From the title: the start pad, then the round until the frog rests on its first leaf.
    void startRound() {
        tap("btn_Start");
        ASSERT_TRUE(until([&] { return engine().sceneIndex() == 1 && get<game::moveBase>("moveBase")->start; }));
    }
    // Lands `n` jumps, each as soon as the frog rests; false when the round ended first.
    bool land(int n) {
        auto* f = get<game::frog>("frog");
        auto* rig = get<game::moveBase>("moveBase");
        for (int k = 0; k < n; ++k) {
            if (!until([&] { return f->gameOver || (rig->start && !f->state && !f->stateFail); })) return false;
            if (f->gameOver) return false;
            int target = game::lotusLeafCreat::i + 1;
            tap(padForNextLeaf());
            if (!until([&] { return f->gameOver || game::lotusLeafCreat::i >= target; }) || f->gameOver) return false;
        }
        return true;
    }
    std::string padForNextLeaf() {
        auto* f = get<game::frog>("frog");
        engine::SceneObject* leaf = world().findActive("lotusLeaf" + std::to_string(f->num));
        if (!leaf) return "pad2";
        float dx = leaf->position().x - world().findAny("frog")->position().x;
        return dx > 0.5f ? "pad1" : dx < -0.5f ? "pad3" : "pad2";
    }
    // A wrong pad ends the round; the score panel's upload control, the name, the post.
    Upload loseAndUpload(const std::string& name = "Ann") {
        tap(padForNextLeaf() == "pad2" ? "pad1" : "pad2");
        engine::SceneObject* control = world().findAny("scoreInput");
        EXPECT_TRUE(until([&] { return control && control->activeInHierarchy(); }));
        step(3);
        tap("scoreInput");
        return typeAndSend(name);
    }
    Upload typeAndSend(const std::string& name) {
        Upload u;
        size_t before = run.http().sent().size();
        run.keyboard().type(name);
        step();
        run.keyboard().done();
        step();
        u.nowScore = run.settings().getString("nowScore");
        const auto& sent = run.http().sent();
        EXPECT_EQ(sent.size(), before + 1);
        if (sent.size() > before) u.form = parseForm(sent.back().pending->request.body);
        return u;
    }
};

}  // namespace replaytest
