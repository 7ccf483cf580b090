/*
 * Checks how a sprite sheet is played by reading the texture offset of fixture objects after
 * chosen frames. One table lists the offsets of the 4 x 2 sheet in playing order, and the tests
 * turn a frame number or a call count into an index to compare with it. They cover endless play,
 * single passes with and without removal, stepping by hand, play on release, and mode values
 * outside these. Each test boots its own run, so frame 1 is where every sheet starts.
 */
#include <initializer_list>

#include "common/run_helpers.h"
#include "game/fx/easy_sprite_zaq.h"

namespace {

constexpr int kFixture = 3;

// Missing objects or renderers give -9, -9, which no cell uses, so the comparison that follows
// fails instead of reading through a null pointer.
engine::Vec2 offsetOf(headless::Run& run, const char* name) {
    engine::SceneObject* o = test::object(run, name);
    return o && o->renderer() ? o->renderer()->sharedMaterial().offset : engine::Vec2{-9, -9};
}

// The 4 x 2 sheet's cells in the order a pass shows them; later rows run on past x = 1.
const engine::Vec2 kSheet[8] = {{0, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f},
                                {1, 0},    {1.25f, 0},    {1.5f, 0},    {1.75f, 0}};
const engine::Vec2 kFirst{0, 0.5f};

void expectOffset(engine::Vec2 got, engine::Vec2 want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
}

// Starting on frame 1, a sheet played over and over shows cell k from frame 1 + 6k (0.1 s each).
void expectSheetPlayedOverAndOver(headless::Run& run, const char* name, int frames) {
    for (int f = 1; f <= frames; ++f) {
        run.stepTo(f);
        SCOPED_TRACE(testing::Message() << name << " frame " << f);
        // Frames 1 to 6 give cell 0, frame 7 gives cell 1, and frame 49 wraps round to cell 0
        // again.
        expectOffset(offsetOf(run, name), kSheet[((f - 1) / 6) % 8]);
    }
}

TEST(easy_sprite_zaq, loopModeShowsEachCellOfTheSheetForATenthOfASecondAndStartsAgain) {
    headless::Run run(test::options(kFixture));
    run.boot();
    // 97 frames are two full passes of 48 and the first frame of the third, which proves the
    // restart.
    expectSheetPlayedOverAndOver(run, "fx_loop42", 6 * 8 * 2 + 1);
    engine::SceneObject* o = test::object(run, "fx_loop42");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->renderer()->sharedMaterial().scale, (engine::Vec2{0.25f, 0.5f}));
    EXPECT_EQ(o->behaviour<game::easy_sprite_zaq>()->_state, "LoopMode");
}

TEST(easy_sprite_zaq, onceModeWithoutSelfDeleteRepeatsTheSheetOnePassAtATime) {
    headless::Run run(test::options(kFixture));
    run.boot();
    expectSheetPlayedOverAndOver(run, "fx_once42", 6 * 8 * 3 + 1);
    auto* b = test::object(run, "fx_once42")->behaviour<game::easy_sprite_zaq>();
    EXPECT_EQ(b->_state, "OnceMode");
    EXPECT_TRUE(b->hasSequences());
}

TEST(easy_sprite_zaq, onceModeWithSelfDeleteGoesAfterTheLastCellHasShownItsFullTime) {
    headless::Run run(test::options(kFixture));
    run.boot();
    run.stepTo(43);  // the last cell comes up on frame 1 + 6 * 7
    expectOffset(offsetOf(run, "fx_once42_del"), kSheet[7]);
    run.stepTo(48);
    EXPECT_NE(run.world().findAny("fx_once42_del"), nullptr);
    // Cell 7 comes up on frame 43 and has its six frames up to 48, so the object must be gone on
    // 49 and not before.
    run.stepTo(49);
    EXPECT_EQ(run.world().findAny("fx_once42_del"), nullptr);
}

TEST(easy_sprite_zaq, stepModeShowsTheTopLeftCellFirstThenOneCellPerCall) {
    headless::Run run(test::options(kFixture));
    run.boot();
    run.stepTo(1);
    auto* b = test::object(run, "fx_step42")->behaviour<game::easy_sprite_zaq>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->_state, "NextMode");
    run.stepTo(30);
    expectOffset(offsetOf(run, "fx_step42"), kFirst);  // nothing moves on its own
    // Step mode wraps each row back to x = 0, and after the last cell starts the sheet again.
    const engine::Vec2 calls[9] = {{0, 0.5f},  {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f}, {0, 0},
                                   {0.25f, 0}, {0.5f, 0},     {0.75f, 0},   {0, 0.5f}};
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k + 1);
        // The first call shows the cell that is already on view, so it takes nine calls, not
        // eight, to see the sheet start again.
        b->nextTiling();
        expectOffset(offsetOf(run, "fx_step42"), calls[k]);
    }
}

TEST(easy_sprite_zaq, releaseModePlaysOnePassPerReleaseAndRestsOnTheFirstCell) {
    headless::Run run(test::options(kFixture));
    run.addScript("@30 tap fx_release42\n");  // pressed on 30, released on 31
    run.boot();
    for (int f = 1; f <= 31 + 6 * 8 + 30; ++f) {
        run.stepTo(f);
        SCOPED_TRACE(f);
        // Play starts on the release frame: 31 shows cell 0, 37 shows cell 1, and from 79 on the
        // first cell is back. The loop runs 30 frames past that to show that no second pass
        // follows.
        engine::Vec2 want = f < 31 || f >= 31 + 48 ? kFirst : kSheet[(f - 31) / 6];
        expectOffset(offsetOf(run, "fx_release42"), want);
    }
    EXPECT_TRUE(run.problems().empty());
}

TEST(easy_sprite_zaq, otherModesShowTheFirstCellAndNothingElse) {
    for (int mode : {0, 5}) {
        SCOPED_TRACE(mode);
        headless::Run run(test::options(kFixture));
        run.boot();
        auto* b = test::object(run, "fx_loop42")->behaviour<game::easy_sprite_zaq>();
        b->_loop = mode;  // before its start on frame 1
        // A stride of 7 frames is longer than the 6 a cell lasts, so a sheet playing by mistake
        // would already show another cell at the second sample, frame 8.
        for (int f = 1; f <= 60; f += 7) {
            run.stepTo(f);
            expectOffset(offsetOf(run, "fx_loop42"), kFirst);
        }
        EXPECT_EQ(b->_state, "1:L,2:O,3:N,4:32");
        EXPECT_FALSE(b->hasSequences());
    }
}

}  // namespace
