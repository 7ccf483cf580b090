// A round frame stays within its draw-call budget: the desktop renderer's own plan, counted without a GPU.
#include <algorithm>

#include "engine/platform/gles2/draw_plan.h"
#include "round/round_driver.h"

namespace {

constexpr int kDrawBudget = 12;

struct CountedRound : roundtest::Round {
    engine::CountingRenderer counter{engine::PictureBook::load(FROG_ASSET_DIR)};
    int most = 0;
    long long mostAt = 0;
    int waterBlended = 0;  // frames in which the water over the pond needed a blended pass of its own

    void frame() {
        step();
        counter.draw(run->world(), 1080, 1920);
        if (counter.lastDraws() > most) most = counter.lastDraws(), mostAt = run->engine().frame();
        for (const auto& cam : counter.lastPlan())
            if (cam.camera->name() == "roundCamera" && !cam.folded) ++waterBlended;
    }
    void tapCounted(const std::string& name) {
        engine::Vec2 p;
        ASSERT_TRUE(run->pointOn(name, p)) << name;
        run->engine().input().pointerDown(p);
        frame();
        run->engine().input().pointerUp(p);
        frame();
    }
};

}  // namespace

TEST(drawCalls, everyFrameOfALongRoundAndItsEndPanelsStaysWithinTheBudget) {
    CountedRound r;
    ASSERT_FALSE(r.counter.lastPlan().size());
    // Sixty landings reach the harder levels with insects and items, then the frog is left to sink
    // and the end panels, the tally and the bonus offer show.
    for (int landed = 0; landed < 60 && !r.frog().gameOver && r.run->engine().frame() < 20000;) {
        if (r.rig().start && r.resting()) {
            int target = game::lotusLeafCreat::i + 1;
            r.tapCounted(r.padForNextLeaf());
            while (game::lotusLeafCreat::i < target && !r.frog().gameOver) r.frame();
            ++landed;
        } else {
            r.frame();
        }
    }
    ASSERT_FALSE(r.frog().gameOver);
    for (int i = 0; i < 60 * 12; ++i) r.frame();
    ASSERT_TRUE(r.frog().gameOver);
    EXPECT_GT(r.most, 0);
    EXPECT_LE(r.most, kDrawBudget) << "at frame " << r.mostAt;
    EXPECT_EQ(r.waterBlended, 0);
}

TEST(drawCalls, eachCameraPlansOnlyWhatItSees) {
    roundtest::Round r;
    r.to(roundtest::kStartFrame + 30);
    engine::CountingRenderer counter{engine::PictureBook::load(FROG_ASSET_DIR)};
    counter.draw(r.run->world(), 1080, 1920);
    const engine::CameraPlan* round = nullptr;
    for (const auto& cam : counter.lastPlan())
        if (cam.camera->name() == "roundCamera") round = &cam;
    ASSERT_NE(round, nullptr);
    auto planned = [&](const std::string& name) {
        return std::count_if(round->items.begin(), round->items.end(),
                             [&](const engine::PlannedItem& it) { return it.object && it.object->name() == name; });
    };
    // The frog and the pads are in view; the load panel's camera and the parked ripple are not.
    EXPECT_EQ(planned("frogMesh"), 1);
    EXPECT_EQ(planned("pad2"), 1);
    EXPECT_EQ(planned("loadPanelPicture"), 0);
    EXPECT_EQ(planned("ripple"), 0);
    // The water is folded into the pond's opaque draw rather than blended over the whole screen.
    EXPECT_TRUE(round->folded);
    EXPECT_EQ(planned("water"), 0);
}
