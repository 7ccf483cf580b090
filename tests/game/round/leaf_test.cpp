/*
 * Checks when a leaf begins to sink, how far it goes, when it is removed and what happens to a
 * frog on it. Some tests call dest on a distant leaf during the countdown, which isolates the
 * leaf's own timing; the others let the opening leaf or a landing start it. Expected frames are
 * the starting frame plus the lifetime at 60 fps.
 */
#include "round_driver.h"

namespace {

using roundtest::kStartFrame;
using roundtest::Round;

TEST(lotusLeaf, startsItsCountdownOnlyForDestOne) {
    struct Case {
        int num;
        bool sinks;
    };
    for (auto c : std::initializer_list<Case>{{0, false}, {2, false}, {1, true}}) {
        SCOPED_TRACE(c.num);
        Round r;
        r.to(10);
        r.obj("lotusLeaf2")->behaviour<game::lotusLeaf>()->dest(c.num);
        // With a lifetime of 3 s a leaf started on frame 10 sinks from frame 190, so ten frames of
        // sinking are visible here.
        r.to(200);
        EXPECT_EQ(r.obj("lotusLeaf2")->position().z < -3.0f, c.sinks);
    }
}

TEST(lotusLeaf, waitsTheLifetimeSetAtItsStartThenSinksToMinusFivePointSixThree) {
    struct Case {
        float lifetime;
        long long sinkFrame;
    };
    // Each sink frame is 10 + lifetime * 60, for example 10 + 2.4 * 60 = 154.
    for (auto c :
         std::initializer_list<Case>{{3.0f, 190}, {1.5f, 100}, {2.4f, 154}, {1.6f, 106}, {1.2f, 82}, {0.8f, 58}}) {
        SCOPED_TRACE(c.lifetime);
        Round r;
        r.to(10);
        // The lifetime must be in place before dest, which takes it over for this countdown.
        r.field().destroyDelay = c.lifetime;
        engine::SceneObject* leaf = r.obj("lotusLeaf2");
        leaf->behaviour<game::lotusLeaf>()->dest(1);
        r.field().destroyDelay = 9;  // a later schedule step does not touch a running countdown
        r.to(c.sinkFrame - 1);
        EXPECT_EQ(leaf->position().z, -3.0f);
        EXPECT_EQ(roundtest::clonesOf(*r.run, "bubble"), 0);
        r.step();
        EXPECT_NEAR(leaf->position().z, -3.1f, 1e-6);
        EXPECT_EQ(roundtest::clonesOf(*r.run, "bubble"), 1);
        EXPECT_EQ(leaf->renderer()->material().color, (engine::Color{0.43f, 0.627f, 0.35f, 1}));
        EXPECT_FALSE(r.frog().gameOver) << "the frog rests on leaf 0, far from leaf 2";
        r.to(c.sinkFrame + 44);
        EXPECT_NEAR(leaf->position().z, -5.63f, 1e-4);
        engine::SceneObject* ripple = leaf->children()[0];
        EXPECT_NEAR(ripple->position().z, -5.68f, 1e-4) << "the ripple goes down with its leaf";
        r.to(c.sinkFrame + 119);
        EXPECT_NE(r.run->world().findActive("lotusLeaf2"), nullptr);
        r.step();
        // findAny also sees inactive objects, so null means the leaf was removed and not just
        // hidden.
        EXPECT_EQ(r.run->world().findAny("lotusLeaf2"), nullptr) << "gone 2 seconds after the sinking began";
    }
}

TEST(lotusLeaf, takesAFrogThatStaysOnTheOpeningLeafDownThreeSecondsAfterStart) {
    Round r;
    // The opening leaf counts from START, so it goes on frame 211 + 180 = 391.
    r.to(kStartFrame + 179);
    EXPECT_FALSE(r.frog().gameOver);
    r.step();
    EXPECT_TRUE(r.frog().gameOver);
    EXPECT_EQ(roundtest::clonesOf(*r.run, "splash"), 1);
    r.step();
    EXPECT_EQ(r.run->world().findAny("frog_Shadow"), nullptr);
    r.to(kStartFrame + 209);
    EXPECT_TRUE(r.rig().start);
    // Frame 421 is 30 frames after the leaf took the frog.
    r.step();
    EXPECT_FALSE(r.rig().start) << "the round stops half a second after the leaf went";
    EXPECT_FALSE(r.field().start);
}

TEST(lotusLeaf, sparesAFrogThatJumpedOnAndStartsTheLandedLeafsCountdown) {
    Round r;
    r.to(kStartFrame);
    r.tap("pad3");
    // Leaf 0 goes on this frame although the frog has left it; its countdown is not cancelled by
    // the jump.
    r.to(kStartFrame + 180);
    EXPECT_LT(r.obj("lotusLeaf0")->position().z, -3.0f);
    EXPECT_FALSE(r.frog().gameOver) << "2 ahead on leaf 1";
    // Leaf 1 started counting down at the landing, on frame 258.
    r.to(258 + 179);
    EXPECT_FALSE(r.frog().gameOver);
    r.step();
    EXPECT_TRUE(r.frog().gameOver);
}

}  // namespace
