// An idle frame of a real scene allocates nothing: this program counts every allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/fakes/counting_new.h"
#include "engine/platform/gles2/draw_plan.h"
#include "game/round/frog.h"
#include "tools/headless_runner/runner.h"
#include "tools/screenshot/autoplay.h"

namespace {

TEST(idleFrame, allocatesNothingInTheTitleAndTheRoundBetweenItsEvents) {
    struct Case {
        const char* what;
        int scene;
        const char* hoverOn;
        long long from, to;
    };
    // The round's windows leave out the frames where the countdown moves on and a leaf goes.
    for (auto c : std::initializer_list<Case>{{"title", 0, nullptr, 120, 720},
                                              {"title, pointer resting on start", 0, "btn_Start", 120, 720},
                                              {"round countdown", 1, nullptr, 32, 210},
                                              {"round, frog waiting", 1, nullptr, 272, 389}}) {
        SCOPED_TRACE(c.what);
        headless::Options o;
        o.scene = c.scene;
        headless::Run run(o);
        run.boot();
        run.stepTo(60);
        engine::Vec2 p;
        if (c.hoverOn) {
            ASSERT_TRUE(run.pointOn(c.hoverOn, p));
            run.engine().input().pointerMove(p);
        }
        run.stepTo(c.from);
        long long before = counting::allocations;
        run.stepTo(c.to);
        EXPECT_EQ(counting::allocations - before, 0) << "over " << c.to - c.from << " frames";
    }
}

// The desktop renderer works out what to draw every frame; in an idle frame that takes no memory either.
TEST(idleFrame, theDesktopRenderersPlanOfAnIdleFrameAllocatesNothing) {
    struct Case {
        const char* what;
        int scene;
        long long from, to;
    };
    for (auto c : std::initializer_list<Case>{{"title", 0, 120, 400}, {"round, frog waiting", 1, 272, 389}}) {
        SCOPED_TRACE(c.what);
        headless::Options o;
        o.scene = c.scene;
        headless::Run run(o);
        engine::CountingRenderer planner(engine::PictureBook::load(FROG_ASSET_DIR));
        run.boot();
        auto frames = [&](long long to) {
            while (run.engine().frame() < to) {
                run.stepFrames(1);
                planner.draw(run.world(), o.screen.width, o.screen.height);
            }
        };
        frames(c.from);
        ASSERT_GT(planner.lastDraws(), 0);
        long long before = counting::allocations;
        frames(c.to);
        EXPECT_EQ(counting::allocations - before, 0) << "over " << c.to - c.from << " frames";
    }
}

// A thing a round keeps making and dropping: a renderer with its own material, a collider, a child, a behaviour.
class Chip : public engine::BehaviourOf<Chip> {
public:
    static constexpr const char* kClassName = "Chip";
    int starts = 0;
    void onStart() override {
        ++starts;
        object().renderer()->material().color = {1, 0, 0, 1};
    }
};

TEST(idleFrame, cloningAndDestroyingThingsAllocatesNothingOnceWarm) {
    headless::Options o;
    o.scene = 1;
    headless::Run run(o);
    run.boot();
    engine::World& w = run.world();
    engine::SceneObject& chip = w.createTemplate("chip");
    chip.addRenderer();
    chip.addCollider();
    chip.addBehaviour(std::make_unique<Chip>());
    w.createTemplate("spot", &chip).addRenderer();
    run.stepTo(272);
    std::vector<engine::SceneObject*> made;
    made.reserve(8);
    auto churn = [&](long long to) {
        while (run.engine().frame() < to) {
            for (engine::SceneObject* m : made) w.destroy(*m);
            made.clear();
            for (int k = 0; k < 3; ++k) made.push_back(&w.clone(chip, {float(k), 0, 0}, {}));
            run.stepFrames(1);
        }
    };
    // The first rounds of making fill the pool; the frog waits meanwhile, so the scene itself is quiet.
    churn(290);
    long long before = counting::allocations;
    churn(389);
    EXPECT_EQ(counting::allocations - before, 0) << "over " << 389 - 290 << " frames";
    EXPECT_EQ(made[0]->behaviour<Chip>()->starts, 1);
}

// Played as a thumb would, a round after the first allocates nothing: leaves, ripples, items and flies come
// and go, and their copies share the templates' texts while their memory comes from the engine's pool.
TEST(playedRound, allocatesNothingFromTheSecondRoundOn) {
    headless::Options o;
    o.scene = 1;
    headless::Run run(o);
    run.boot();
    shots::PadPresser thumb;
    auto play = [&](int frames) {
        run.stepFrames(215);  // the countdown
        long long before = counting::allocations;
        for (int k = 0; k < frames && run.engine().sceneIndex() == 1; ++k) {
            thumb.beforeFrame(run);
            run.stepFrames(1);
        }
        return counting::allocations - before;
    };
    play(1500);
    run.engine().loadScene(1);
    const long long frame = run.engine().frame();
    EXPECT_EQ(play(1500), 0);
    // It was played, and on: the frog is well down the pond and still jumping.
    EXPECT_EQ(run.engine().frame() - frame, 1500 + 215);
    const engine::SceneObject* frog = run.world().findActive("frog");
    ASSERT_TRUE(frog && frog->behaviour<game::frog>());
    EXPECT_GT(frog->behaviour<game::frog>()->num, 30);
    EXPECT_FALSE(frog->behaviour<game::frog>()->gameOver);
}

}  // namespace
