/*
 * Tests how the frog answers the three pads, from the countdown to the loss of the round. Most
 * tests run the round to about kStartFrame, the frame of START, and press a pad through the
 * pointer input; a press takes effect in the next frame stepped. The direction test calls
 * frogJump() directly and steps no frames in between. In the frog, state marks a jump towards a
 * leaf, stateFail one into the water, and num is the leaf the next jump aims at. Exact frame
 * numbers hold because the runs use a fixed seed and step.
 */
#include "round_driver.h"

namespace {

using roundtest::kStartFrame;
using roundtest::Round;

TEST(frog, landsTheFirstJumpOnItsFortySeventhFrameAndMovesTheRoundOn) {
    Round r;  // seed 1: the frog starts at x 9, the first leaf ahead lies 1 across (x 8) and 2 ahead
    r.to(kStartFrame);
    ASSERT_EQ(r.obj("lotusLeaf1")->position().x - r.obj("frog")->position().x, -1.0f);
    r.tap("pad3");  // the press reaches the frog in frame 212, the first frame of the glide
    long long landed = 0;
    // The counter turning 5 marks the landing. Without one, landed stays 0 and the frame check
    // below fails.
    while (!landed && r.frame() < 400) {
        if (game::lotusLeafCreat::i == 5) landed = r.frame();
        else r.step();
    }
    // Counts both ends: the glide starts in frame 212 and lands in 258, and 258 - 212 + 1 = 47.
    EXPECT_EQ(landed - (kStartFrame + 1) + 1, 47);
    EXPECT_EQ(r.frog().num, 2);
    EXPECT_FALSE(r.frog().state);
    EXPECT_LT(engine::distance(r.obj("frog")->position(), r.obj("lotusLeaf1")->position()), 0.51f);
    EXPECT_EQ(r.rig().i, 2) << "START and the landing each started a leaf's countdown";
    EXPECT_EQ(test::text(*r.run, "text_jump"), "Jump : 1");
    // The frog now sits on leaf 1, and leaf 4 lies three gaps of 2 further on.
    EXPECT_NEAR(r.obj("lotusLeaf4")->position().y, r.obj("frog")->position().y + 6, 1e-5);
    // The turn made for pad 3 is kept after the landing.
    EXPECT_NEAR(r.obj("frog")->localEuler().z, 30, 1e-3);
}

// Pad 2 takes offsets under 0.2 to either side, pad 1 those above 0.5 and pad 3 those below -0.5.
// The bands between, their limits 0.2 and 0.5 included, suit no pad, so any jump there ends in the
// water.
TEST(frog, acceptsEachPadOnlyForALeafClearlyInItsDirection) {
    struct Case {
        float dx;
        bool pad1, pad2, pad3;
    };
    Round r;
    r.to(kStartFrame + 1);
    engine::SceneObject* frogObject = r.obj("frog");
    engine::SceneObject* leaf = r.obj("lotusLeaf1");
    for (auto c : std::initializer_list<Case>{{1, true, false, false},
                                              {0, false, true, false},
                                              {-1, false, false, true},
                                              {0.5f, false, false, false},
                                              {-0.5f, false, false, false},
                                              {0.35f, false, false, false},
                                              {-0.35f, false, false, false},
                                              {0.2f, false, false, false},
                                              {-0.2f, false, false, false},
                                              {0.51f, true, false, false},
                                              {-0.51f, false, false, true},
                                              {0.19f, false, true, false},
                                              {-0.19f, false, true, false}}) {
        for (int id : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "dx " << c.dx << " pad " << id);
            auto& f = r.frog();
            // One round serves all the cases, so the marks of the previous jump are cleared by
            // hand; a frog still jumping would ignore the request.
            f.state = f.stateFail = f.gameOver = false;
            f.num = 1;
            // With the frog at x 0 the leaf's x is the offset itself, and the leaf keeps the usual
            // 2 ahead.
            frogObject->setPosition({0, 0, -2.46f});
            leaf->setPosition({c.dx, 2, -3});
            f.frogJump(id);
            bool ok = id == 1 ? c.pad1 : id == 2 ? c.pad2 : c.pad3;
            EXPECT_EQ(f.state, ok);
            EXPECT_EQ(f.stateFail, !ok);
            EXPECT_EQ(f.num, ok ? 2 : 1);
            // The frog turns towards the pad even when the jump fails. 330 is a turn of -30, as
            // angles are read from 0 to 360.
            EXPECT_NEAR(frogObject->localEuler().z, id == 1 ? 330.0f : id == 3 ? 30.0f : 0.0f, 1e-3);
            if (!ok) {
                // A failed jump aims at fixed water whatever the leaf's offset: 2 across and 2
                // ahead for the side pads, 2.5 ahead for the middle one.
                engine::Vec3 water = id == 1   ? engine::Vec3{2, 2, -2.46f}
                                     : id == 3 ? engine::Vec3{-2, 2, -2.46f}
                                               : engine::Vec3{0, 2.5f, -2.46f};
                EXPECT_EQ(f.tarPos, water);
            }
        }
    }
}

TEST(frog, ignoresRequestsOutsideRestingButThePadStillShrinks) {
    Round r;
    r.to(kStartFrame);
    engine::SceneObject* pad1 = r.obj("pad1");
    engine::SceneObject* pad2 = r.obj("pad2");
    engine::Vec3 full = pad1->localScale();
    // Correct and incorrect, not sides: with this seed the next leaf lies towards -x, which is pad
    // 3.
    engine::Vec2 right, wrong;
    ASSERT_TRUE(r.run->pointOn("pad3", right));
    ASSERT_TRUE(r.run->pointOn("pad2", wrong));
    // Two pads in one frame: the first press decides, the second finds the frog gliding.
    r.run->engine().input().pointerDown(right);
    r.run->engine().input().pointerDown(wrong);
    r.step();
    EXPECT_TRUE(r.frog().state);
    // Had the second press been taken, pad 2 would have sent the frog into the water.
    EXPECT_FALSE(r.frog().stateFail);
    EXPECT_EQ(r.frog().num, 2);
    EXPECT_EQ(pad2->localScale(), full * 0.9f);
    r.run->engine().input().pointerUp(wrong);
    r.step();
    EXPECT_EQ(pad2->localScale(), full);
    // Pressed in mid-glide: num stays 2, so no further leaf is claimed.
    r.tap("pad1");
    EXPECT_TRUE(r.frog().state);
    EXPECT_EQ(r.frog().num, 2);

    // A pad still held when the round stops keeps its pressed size.
    r.run->engine().input().pointerDown(right);
    r.step();
    // A distance of 0 is under the limit of 1 and ends the round; the rig stops some frames later,
    // hence the 31 steps.
    r.field().jumpState(0);
    r.step(31);
    ASSERT_FALSE(r.rig().start);
    r.run->engine().input().pointerUp(right);
    r.step();
    EXPECT_EQ(r.obj("pad3")->localScale(), full * 0.9f);
    // Releases no longer restore a pad, so a press that still shrank pad 1 would leave it at 0.9.
    r.tap("pad1");
    EXPECT_EQ(pad1->localScale(), full);
}

TEST(frog, padsWorkOnlyOnceTheCountdownHasShownStart) {
    struct Case {
        long long pressFrame;
        bool jumps;
    };
    for (auto c : std::initializer_list<Case>{{60, false}, {kStartFrame - 1, false}, {kStartFrame + 1, true}}) {
        SCOPED_TRACE(c.pressFrame);
        Round r;
        // Stops one frame short, so the press is handled in pressFrame itself.
        r.to(c.pressFrame - 1);
        engine::Vec3 full = r.obj("pad3")->localScale();
        engine::Vec2 p;
        ASSERT_TRUE(r.run->pointOn("pad3", p));
        r.run->engine().input().pointerDown(p);
        r.step();
        EXPECT_EQ(r.frog().state, c.jumps);
        // Before START the pad does not even shrink, unlike a press during a glide.
        EXPECT_EQ(r.obj("pad3")->localScale(), c.jumps ? full * 0.9f : full);
    }
}

TEST(frog, takesItsColourFromTheStoredChoice) {
    struct Case {
        int stored;
        engine::Color colour;
    };
    // A grey unlike the five choices, so that 5 and -1, which have no colour, can be seen to leave
    // the material alone.
    const engine::Color scene{0.5f, 0.5f, 0.5f, 1};
    for (auto c : std::initializer_list<Case>{{0, {0.42f, 0.66f, 0.30f, 1}},
                                              {1, {1, 0.1f, 0, 1}},
                                              {2, {0.40f, 0.88f, 0.04f, 1}},
                                              {3, {1, 0.706f, 0, 1}},
                                              {4, {0.255f, 0.623f, 1, 1}},
                                              {5, scene},
                                              {-1, scene}}) {
        SCOPED_TRACE(c.stored);
        Round r(1, {1080, 1920}, "@0 set int frogColor " + std::to_string(c.stored) + "\n");
        // Set before the first step, since that is when the frog takes its colour.
        r.obj("frogMesh")->renderer()->material().color = scene;
        r.step();
        EXPECT_EQ(r.obj("frogMesh")->renderer()->material().color, c.colour);
    }
}

TEST(frog, splashesOnlyOnceWhenItsLeafSinksUnderAFailedJump) {
    Round r;  // the opening leaf sinks 3 seconds after START, in frame 391
    // The wrong jump begins just before the leaf sinks in 391, which is 211 + 180, so the round is
    // lost while the frog is still on its way to the water.
    r.to(387);
    r.tap("pad2");  // wrong way: the next leaf lies 1 to the -x side
    ASSERT_TRUE(r.frog().stateFail);
    int splashes = 0;
    long long lostFrame = 0, splashFrame = 0;
    bool fallPlaying = false;
    while (r.frame() < 500) {
        int before = roundtest::clonesOf(*r.run, "splash");
        r.step();
        if (roundtest::clonesOf(*r.run, "splash") > before) {
            // The first splash fills lostFrame and a later one splashFrame. fallPlaying is read
            // anew at each, so it ends up telling of the splash in the water.
            ++splashes;
            (lostFrame ? splashFrame : lostFrame) = r.frame();
            fallPlaying = r.obj("frogModel")->animation()->isPlaying("gameover");
        }
    }
    EXPECT_EQ(splashes, 2) << "the sinking leaf and the water each splash";
    EXPECT_EQ(lostFrame, 391);
    EXPECT_GT(splashFrame, lostFrame);
    EXPECT_TRUE(r.frog().gameOver);
    // Losing the leaf does not cut the failed jump short; it runs on to the water and only then is
    // its mark cleared.
    EXPECT_FALSE(r.frog().stateFail);
    // findAny is used so that a shadow merely hidden would still be found.
    EXPECT_EQ(r.run->world().findAny("frog_Shadow"), nullptr);
    EXPECT_TRUE(fallPlaying);
    EXPECT_FALSE(r.rig().start);
}

}  // namespace
