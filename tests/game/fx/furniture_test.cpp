/*
 * Drives a fixture scene frame by frame and checks three small effects: a texture offset that
 * moves with time, a panel that grows in steps and later returns to its place, and an object that
 * goes away when it is released. Each run is built afresh, and the expected values are worked out
 * from the frame number at 60 frames a second.
 */
#include <initializer_list>

#include "common/run_helpers.h"
#include "game/fx/panelScale.h"
#include "game/fx/waterScroll.h"

namespace {

constexpr int kFixture = 3;

TEST(waterScroll, startsAtItsRatesAndMovesByThemEverySecond) {
    headless::Run run(test::options(kFixture));
    run.boot();
    for (int f : {1, 60, 600}) {
        SCOPED_TRACE(f);
        run.stepTo(f);
        engine::SceneObject* water = test::object(run, "fx_water");
        ASSERT_NE(water, nullptr);
        engine::Vec2 o = water->renderer()->material().offset;
        // Frame 60 expects 0.2 and frame 600 expects 1.1, so the offset is not wrapped back at 1.
        float want = 0.1f + 0.1f * static_cast<float>(f) / 60.0f;
        EXPECT_NEAR(o.x, want, 1e-4);
        EXPECT_NEAR(o.y, want, 1e-4);
    }
}

TEST(panelScale, popsInFromAFifthInTenthStepsHoldsAndGoesBackToItsPlace) {
    struct Case {
        float scale;
        int steps;
    };
    for (auto [scale, steps] : std::initializer_list<Case>{{1, 8}, {2, 16}}) {
        SCOPED_TRACE(scale);
        headless::Run run(test::options(kFixture));
        run.boot();
        engine::SceneObject* panel = test::object(run, "fx_panel1");
        ASSERT_NE(panel, nullptr);
        panel->setLocalScale({scale, scale, 1});  // before its start takes it as full size
        run.stepTo(5);
        // The panel is moved away from home after its start has run, so that the later return can
        // be told from never having moved.
        engine::Vec3 home = panel->position();
        panel->setPosition({0, 0, 0});
        panel->behaviour<game::panelScale>()->setActive();
        // Step k comes on frame 5 + k - 1; growth ends at the first step that reaches full size.
        for (int k = 1; k <= steps + 3; ++k) {
            SCOPED_TRACE(k);
            int step = k < steps ? k : steps;
            float want = scale / 5;
            // Added up one step at a time, as the growth is: scale 1 goes from 0.2 to 1.0 in 8
            // steps, scale 2 from 0.4 to 2.0 in 16.
            for (int s = 0; s < step; ++s) want += 0.1f;
            EXPECT_FLOAT_EQ(panel->localScale().x, want);
            EXPECT_FLOAT_EQ(panel->localScale().y, want);
            EXPECT_FLOAT_EQ(panel->localScale().z, 1);
            run.stepFrames(1);
        }
        EXPECT_GE(panel->localScale().x, scale);
        // With 8 steps the panel must still be at the origin on frame 132 and back home on frame
        // 133.
        run.stepTo(5 + steps + 119);
        EXPECT_EQ(panel->position(), (engine::Vec3{0, 0, 0}));
        run.stepTo(5 + steps + 120);
        EXPECT_EQ(panel->position(), home);
    }
}

TEST(panelScale, aSecondPopInStartsFromAFifthOfWhatTheFirstLeft) {
    headless::Run run(test::options(kFixture));
    run.boot();
    run.stepTo(1);
    engine::SceneObject* panel = test::object(run, "fx_panel1");
    auto* b = panel->behaviour<game::panelScale>();
    b->setActive();
    run.stepTo(200);
    float left = panel->localScale().x;
    EXPECT_GT(left, 1.0f);
    b->setActive();
    // The first step is taken inside setActive itself, so no frame is run before this check. The
    // size is read back because rounding leaves it a little above 1.
    EXPECT_FLOAT_EQ(panel->localScale().x, left / 5 + 0.1f);
}

TEST(touchClose, goesAtTheEndOfTheReleaseFrameAndASecondReleaseDoesNothing) {
    headless::Run run(test::options(kFixture));
    // The second press and release also fall in frame 6, where the object still exists because it
    // is removed only as the frame ends.
    run.addScript(
        "@5 press fx_close\n"
        "@6 release fx_close\n"
        "@6 press fx_close\n"
        "@6 release fx_close\n");
    run.boot();
    run.stepTo(5);
    ASSERT_NE(run.world().findAny("fx_close"), nullptr);
    run.stepTo(6);
    EXPECT_EQ(run.world().findAny("fx_close"), nullptr);
    run.stepTo(10);
    EXPECT_TRUE(run.problems().empty());
}

}  // namespace
