/*
 * Checks the moveBase behaviour that runs the round: the countdown, the climb, the clock, the back
 * key, the background tiles, the tall screen layout and the escort fly. Each test boots its own
 * Round and compares state on exact frames, mostly relative to kStartFrame. Where an end of the
 * round is needed, jumpState(0) on the field triggers it, and the rig stops 30 frames later.
 */
#include "round_driver.h"

namespace {

using roundtest::kStartFrame;
using roundtest::Round;

bool soundPlayed(headless::Run& run, const std::string& clip) {
    // The engine's list covers the current frame only, so this must be asked on the very frame the
    // clip starts.
    for (const auto& s : run.engine().soundsThisFrame())
        if (s.clip == clip) return true;
    return false;
}

TEST(moveBase, countsDownThreeTwoOneStartAndThenRuns) {
    struct Case {
        long long frame;
        const char* text;
        bool running;
        int fly;
    };
    Round r;
    // The labels change every 60 frames from frame 31: 31, 91, 151, 211 and 271. The rows just
    // before a change pin the switch to a single frame.
    for (auto c : std::initializer_list<Case>{{30, "", false, 0},
                                              {31, "3", false, 0},
                                              {90, "3", false, 0},
                                              {91, "2", false, 1},
                                              {151, "1", false, 1},
                                              {210, "1", false, 1},
                                              {kStartFrame, "START", true, 1},
                                              {270, "START", true, 0},
                                              {271, "", true, 0}}) {
        SCOPED_TRACE(c.frame);
        r.to(c.frame);
        EXPECT_EQ(test::text(*r.run, "text_start"), c.text);
        EXPECT_EQ(r.rig().start, c.running);
        EXPECT_EQ(r.run->world().findAny("mayfly3D") != nullptr, c.frame < 271);
        EXPECT_EQ(r.rig().mayflyLev, c.fly);
        if (c.frame == 31) {
            EXPECT_TRUE(soundPlayed(*r.run, "buzz"));
            EXPECT_TRUE(r.obj("mayfly3D")->animation()->isPlaying("dummy_fly"));
            EXPECT_FLOAT_EQ(r.obj("mayfly3D")->animation()->speed("dummy_fly"), 0.7f);
            EXPECT_EQ(r.obj("mayflyEscort")->position(), r.obj("frog")->position());
        }
        if (c.frame == kStartFrame) {
            // Movement begins one frame after START, so the base is still at its opening position
            // here.
            EXPECT_EQ(r.obj("moveBase")->position(), (engine::Vec3{10, 0, 0})) << "still before START";
            EXPECT_EQ(r.rig().i, 1) << "the opening leaf's countdown starts at START";
            EXPECT_TRUE(r.obj("lotusLeaf0")->behaviour<game::lotusLeaf>()->hasSequences());
            EXPECT_FALSE(r.obj("lotusLeaf1")->behaviour<game::lotusLeaf>()->hasSequences());
        }
    }
    EXPECT_EQ(r.run->world().findAny("mayfly3D"), nullptr) << "gone with the empty label";
}

TEST(moveBase, followsTheFrogsLandingHeightFromStart) {
    Round r;
    r.to(kStartFrame + 1);
    // Each frame closes a sixtieth of the gap to 1.1, so the first step is 1.1 / 60, about 0.018.
    EXPECT_NEAR(r.obj("moveBase")->position().y, 1.1f / 60, 1e-6);
    r.to(kStartFrame + 120);
    engine::Vec3 p = r.obj("moveBase")->position();
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.z, 0.0f);
    // After 120 such steps 59/60 to the power 120, about 0.133, of the gap is left, which puts y
    // near 0.954.
    EXPECT_NEAR(p.y, 1.1f * (1 - std::pow(1 - 1.0f / 60, 120.0f)), 1e-4);
}

TEST(moveBase, runsTheClockFromStartAndFreezesItWhenTheRoundStops) {
    struct Case {
        long long frame;
        const char* text;
    };
    Round r;
    // One frame is 0.0167 s and shows as 0.02 after rounding to two decimals.
    for (auto c : std::initializer_list<Case>{{kStartFrame - 1, "0.00"},
                                              {kStartFrame, "0.00"},
                                              {kStartFrame + 1, "0.02"},
                                              {kStartFrame + 60, "1.00"},
                                              {kStartFrame + 90, "1.50"}}) {
        SCOPED_TRACE(c.frame);
        r.to(c.frame);
        EXPECT_EQ(test::text(*r.run, "text_time"), c.text);
    }
    // Called on frame 301, so the clock stops on 331, which is 120 frames or 2.00 s after START.
    r.field().jumpState(0);  // stops the rig 0.5 s later
    r.step(30);
    EXPECT_FALSE(r.rig().start);
    std::string frozen = test::text(*r.run, "text_time");
    EXPECT_EQ(frozen, "2.00");
    r.step(120);
    EXPECT_EQ(test::text(*r.run, "text_time"), frozen);

    Round slow;
    slow.to(kStartFrame + 1);
    // Moving the start time back avoids playing 1000 s. One more frame makes it 1000.0167, which
    // shows the thousands separator as well as the rounding.
    slow.rig().startTime = static_cast<float>(slow.run->engine().elapsed()) - 1000.0f;
    slow.step();
    EXPECT_EQ(test::text(*slow.run, "text_time"), "1,000.02");
}

TEST(moveBase, backKeyStoresTitleModeAndLoadsTheTitleSceneAtAnyTime) {
    // Covers the countdown, the running round and the time after an idle frog has gone down with
    // the opening leaf and the rig has stopped.
    for (long long frame : {100LL, kStartFrame + 20, kStartFrame + 400}) {
        SCOPED_TRACE(frame);
        // The setting begins as true, so reading false afterwards proves that the back key wrote
        // it.
        Round r(1, {1080, 1920}, "@0 set string bonusGame true\n@" + std::to_string(frame) + " back\n");
        r.to(frame - 1);
        ASSERT_EQ(r.run->engine().sceneIndex(), 1);
        r.step();
        EXPECT_EQ(r.run->settings().getString("bonusGame"), "false");
        EXPECT_EQ(r.run->engine().sceneIndex(), 0);
    }
}

TEST(moveBase, movesABackgroundTileAtEachMarkAtMostOncePerSecond) {
    Round r;
    r.to(9);
    // Lifting the base by hand just past the first mark saves playing up to that height.
    r.obj("moveBase")->setPosition({10, 14.1f, 0});
    r.step();
    EXPECT_FLOAT_EQ(r.obj("screen")->position().y, 28.18f);
    EXPECT_FLOAT_EQ(r.rig().nowPosY, 28.078f);
    r.obj("moveBase")->setPosition({10, 30, 0});  // past the next mark at once
    // The base is beyond the second mark from frame 11, yet the tile must wait until frame 71.
    r.to(70);
    EXPECT_FLOAT_EQ(r.obj("nextBG")->position().y, 14.09f);
    r.step();
    // A tile jumps two tile heights, 14.09 + 28.18 = 42.27, while the mark moves on by 14.
    EXPECT_FLOAT_EQ(r.obj("nextBG")->position().y, 42.27f);
    EXPECT_FLOAT_EQ(r.rig().nowPosY, 42.078f);
}

TEST(moveBase, placesCameraPadsAndFliesForATallScreen) {
    {
        Round ordinary;
        ordinary.step();
        EXPECT_FLOAT_EQ(ordinary.obj("menuCamera")->camera()->size, 4.38f);
        EXPECT_EQ(ordinary.obj("roundCamera")->position(), (engine::Vec3{10, 1.3f, 11}));
    }
    // The tall layout is chosen here through screenState, set by script at frame 0; the screen
    // size is changed to match.
    Round r(1, {1080, 2340}, "@0 class-value startSet.screenState 1\n");
    r.step();
    EXPECT_EQ(r.obj("roundCamera")->position(), (engine::Vec3{10, 0, 11}));
    EXPECT_FLOAT_EQ(r.obj("menuCamera")->camera()->size, 5.4f);
    for (const char* pad : {"pad1", "pad2", "pad3"}) EXPECT_NEAR(r.obj(pad)->position().y, -3.4f, 1e-5) << pad;
    r.to(31);
    EXPECT_EQ(r.obj("mayfly3D")->parent()->position(), (engine::Vec3{0, 0, 2.7f}));
    r.to(kStartFrame);
    r.tap(r.padForNextLeaf());
    EXPECT_TRUE(r.frog().state) << "the moved pads still take presses";
}

TEST(moveBase, sendsTheEscortFlyBackToTheFrogWhenTheRoundEnds) {
    Round r;
    r.to(kStartFrame + 1);
    r.field().jumpState(0);
    r.step(30);
    // The value 2 marks the flight back, and it returns to 0 once the fly has arrived.
    EXPECT_EQ(r.rig().mayflyLev, 2);
    EXPECT_TRUE(r.obj("mayflyEscort")->activeSelf());
    r.step(600);
    EXPECT_EQ(r.rig().mayflyLev, 0);
    EXPECT_LT(engine::distance(r.obj("mayflyEscort")->position(), r.obj("frog")->position()), 0.6f);
}

}  // namespace
