/*
 * Drives the leaf field of a round directly: a test steps one frame so that the round opens, then
 * calls delay() itself instead of making the frog jump. Each such call places the leaf numbered by
 * the static counter i and, while the round runs, raises i by one. Tests therefore set i just
 * below the count they want to see and read the result back from the field, the frog, the camera
 * rig and the world. Frames are stepped only where time matters, at 60 to the second, as with the
 * bonus and the hidden insects.
 */
#include <set>

#include "round_driver.h"

namespace {

using roundtest::Round;

TEST(lotusLeafCreat, opensWithFourLeavesTheFrogOnTheFirstAndTheCounterAtFour) {
    // The seeds vary the leaves' x and the fourth leaf's size; heights, depth and counter must
    // come out the same for all of them.
    for (uint64_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(seed);
        // The stored 5 makes the later check for 0 mean something: opening a round has to clear
        // it.
        Round r(seed, {1080, 1920}, "@0 set int bonusScore 5\n");
        r.step();
        EXPECT_EQ(game::lotusLeafCreat::i, 4);
        EXPECT_EQ(test::text(*r.run, "text_jump"), "Jump : 0");
        EXPECT_EQ(r.run->settings().getInt("bonusScore"), 0);
        EXPECT_EQ(r.run->world().findActive("lotusLeaf4"), nullptr);
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE(n);
            engine::SceneObject* leaf = r.run->world().findActive("lotusLeaf" + std::to_string(n));
            ASSERT_NE(leaf, nullptr);
            engine::Vec3 p = leaf->position();
            // Leaves lie 2 apart, so the four stand at y 0, 2, 4 and 6.
            EXPECT_EQ(p.y, 2.0f * n);
            EXPECT_EQ(p.z, -3.0f);
            EXPECT_EQ(p.x, std::floor(p.x));
            EXPECT_GE(p.x, 8.0f);
            EXPECT_LE(p.x, n < 3 ? 11.0f : 12.0f);
            ASSERT_EQ(leaf->children().size(), 1u);
            engine::SceneObject* ripple = leaf->children()[0];
            EXPECT_NEAR(ripple->position().z, -3.05f, 1e-5);
            EXPECT_EQ(ripple->renderer()->material().name, "ripple" + std::to_string(n));
            engine::Vec3 s = leaf->localScale();
            // The first three leaves keep their plain size. Only the fourth may be scaled, evenly
            // in x and y and up to 1.6, and it may also lie as far out as x 12.
            if (n < 3) {
                EXPECT_EQ(s, (engine::Vec3{1, 1, 1}));
            } else {
                EXPECT_TRUE(s.x == s.y && s.x >= 1.0f && s.x <= 1.6f) << s.x;
            }
        }
        engine::Vec3 leaf0 = r.obj("lotusLeaf0")->position();
        // The leaf's z of -3 plus 0.54 puts the resting frog at z -2.46.
        EXPECT_EQ(r.obj("frog")->position(), (leaf0 + engine::Vec3{0, 0, 0.54f}));
    }
}

// One round runs through all the cases in rising order. The counts 70, 90 and 101 expect the
// values of the count before them, so a landing there must leave the difficulty as it was.
TEST(lotusLeafCreat, appliesEachScheduleRowWhenTheCounterReachesIt) {
    struct Case {
        int reached;
        float setY, speed, destroyDelay, vineValue;
    };
    Round r;
    r.step();
    auto& field = r.field();
    for (auto c : std::initializer_list<Case>{{9, 0, 1, 3, 10},
                                              {10, 0.4f, 1.0f, 2.4f, 10},
                                              {20, 0.8f, 1.2f, 2.0f, 10},
                                              {30, 1.2f, 1.4f, 1.6f, 20},
                                              {40, 1.6f, 1.6f, 1.2f, 20},
                                              {50, 2.0f, 1.8f, 1.0f, 20},
                                              {60, 2.4f, 2.0f, 0.8f, 30},
                                              {70, 2.4f, 2.0f, 0.8f, 30},
                                              {80, 3.0f, 2.0f, 0.7f, 30},
                                              {90, 3.0f, 2.0f, 0.7f, 30},
                                              {100, 3.6f, 2.2f, 0.5f, 50},
                                              {101, 3.6f, 2.2f, 0.5f, 50}}) {
        SCOPED_TRACE(c.reached);
        // One short of the count, because delay() raises the counter before the row shows: 9
        // becomes 10 and destroyDelay drops from 3 to 2.4.
        game::lotusLeafCreat::i = c.reached - 1;
        field.delay();
        EXPECT_EQ(game::lotusLeafCreat::i, c.reached);
        EXPECT_FLOAT_EQ(field.set_y, c.setY);
        // The frog and the camera rig each hold a copy of the speed, and a row has to set both.
        EXPECT_FLOAT_EQ(r.frog().speedAdd, c.speed);
        EXPECT_FLOAT_EQ(r.rig().speed, c.speed);
        EXPECT_FLOAT_EQ(field.destroyDelay, c.destroyDelay);
        EXPECT_FLOAT_EQ(field.vineValue, c.vineValue);
    }
}

TEST(lotusLeafCreat, foldsALeafTimeBonusIntoTheRowsTakenWithinItsFiveSeconds) {
    Round r;
    r.step();
    auto& field = r.field();
    auto reach = [&](int counter) {
        game::lotusLeafCreat::i = counter - 1;
        field.delay();
    };
    field.delayAddSet(0.5f);
    // The row for 40 gives 1.2, and the running bonus of 0.5 makes it 1.7.
    reach(40);
    EXPECT_FLOAT_EQ(field.destroyDelay, 1.7f);
    r.step(120);
    field.delayAddSet(0.5f);  // a second bonus while the first still runs
    // 120 and 180 frames make up the first bonus's five seconds, while the second has run for only
    // three.
    r.step(180);
    EXPECT_EQ(field.delayAdd, 0.0f) << "the first bonus clears it at its own end";
    // The end of a bonus clears delayAdd but leaves destroyDelay alone; the 1.7 stays until the
    // next row is taken, which then gives a plain 1.0.
    EXPECT_FLOAT_EQ(field.destroyDelay, 1.7f);
    reach(50);
    EXPECT_FLOAT_EQ(field.destroyDelay, 1.0f);
    field.delayAddSet(0.5f);
    // No frame passes after this bonus is set, so no earlier timer can clear it first: 0.8 + 0.5 =
    // 1.3.
    reach(60);
    EXPECT_FLOAT_EQ(field.destroyDelay, 1.3f);
}

TEST(lotusLeafCreat, placesItemsVinesInsectAndSceneryAtTheirLeafCounts) {
    Round r;
    r.step();
    auto& field = r.field();
    roundtest::ensure(*r.run, "itemMain").setPosition({-40, -40, 0});
    if (!field.insect) field.insect = &roundtest::ensure(*r.run, "insect", false);
    if (field.envObj.size() < 2 || !field.envObj[0] || !field.envObj[1])
        field.envObj = {&roundtest::ensure(*r.run, "envObj0", false), &roundtest::ensure(*r.run, "envObj1", false)};
    // Hidden first, so that the leaf that shows it can be told.
    field.insect->setActive(false);

    std::set<int> items, vines;
    int insectAt = 0, env0At = 0, env1At = 0;
    // No frame is stepped in this loop, so timed removals cannot disturb the clone counts; a count
    // that rises across one delay() belongs to the leaf just placed.
    while (game::lotusLeafCreat::i <= 200) {
        int counter = game::lotusLeafCreat::i;
        int itemsBefore = roundtest::clonesOf(*r.run, "itemMain"), vinesBefore = roundtest::clonesOf(*r.run, "vine");
        field.delay();
        engine::SceneObject* leaf = r.run->world().findActive("lotusLeaf" + std::to_string(counter));
        ASSERT_NE(leaf, nullptr) << counter;
        if (roundtest::clonesOf(*r.run, "itemMain") > itemsBefore) {
            items.insert(counter);
            engine::SceneObject* item = nullptr;
            // The loop runs to the end and keeps the last match, taken as the newest item. Its
            // position is then compared with the leaf's.
            for (const auto& o : r.run->world().objects())
                if (o->clonedFrom() == "itemMain" && !o->parent()) item = o.get();
            EXPECT_EQ(item->position().x, leaf->position().x);
            EXPECT_EQ(item->position().y, leaf->position().y);
            EXPECT_NEAR(item->position().z, -2.55f, 1e-5);
            EXPECT_EQ(item->localEuler(), (engine::Vec3{270, 0, 0}));
        }
        if (roundtest::clonesOf(*r.run, "vine") > vinesBefore) {
            vines.insert(counter);
            // The vine hangs on its leaf as the last child, behind the ripple the leaf already
            // has.
            engine::SceneObject* vine = leaf->children().back();
            EXPECT_EQ(vine->clonedFrom(), "vine");
            engine::Vec3 p = vine->position();
            // The distance to the nearer of the two sides, x 8 and x 11, has to be zero: a vine at
            // 11 gives min(3, 0) = 0.
            EXPECT_NEAR(std::min(std::fabs(p.x - 8), std::fabs(p.x - 11)), 0, 1e-4);
            EXPECT_NEAR(p.y, leaf->position().y + 2, 1e-4);
            EXPECT_NEAR(p.z, -1.0f, 1e-4);
        }
        // Zero can stand for "not yet" because the counter starts at 4 here. Only the first leaf
        // that shows the object is kept.
        if (!insectAt && field.insect->activeSelf()) insectAt = counter;
        if (!env0At && field.envObj[0]->activeSelf()) env0At = counter;
        if (!env1At && field.envObj[1]->activeSelf()) env1At = counter;
    }
    // Every 15 leaves from 20 to 110, then 126, then every 10 from there on.
    EXPECT_EQ(items, (std::set<int>{20, 35, 50, 65, 80, 95, 110, 126, 136, 146, 156, 166, 176, 186, 196}));
    EXPECT_FALSE(vines.empty());
    // Which leaves get a vine is left to the draws, so only the lower bound is checked.
    EXPECT_GT(*vines.begin(), 30);
    EXPECT_EQ(insectAt, 50);
    EXPECT_EQ(env0At, 120);
    EXPECT_EQ(env1At, 200);
}

TEST(lotusLeafCreat, placesNoVineOnceAnInsectsAwayItemHasBeenTaken) {
    Round r;
    r.step();
    auto& field = r.field();
    if (!field.insect) field.insect = &roundtest::ensure(*r.run, "insect", false);
    field.vineValue = 100;  // every leaf past 30 would get one
    // From here the counter runs only from 40 to 47, short of the row at 50 that would overwrite
    // the vineValue of 100.
    game::lotusLeafCreat::i = 40;
    field.delay();
    EXPECT_EQ(roundtest::clonesOf(*r.run, "vine"), 1);
    field.insectState();
    EXPECT_FALSE(field.insect->activeSelf());
    for (int k = 0; k < 5; ++k) field.delay();
    EXPECT_EQ(roundtest::clonesOf(*r.run, "vine"), 1);
    // With the next single step this makes 300 frames, so the insect returns on exactly the last
    // frame of its five seconds.
    r.step(299);
    EXPECT_FALSE(field.insect->activeSelf());
    r.step(1);
    EXPECT_TRUE(field.insect->activeSelf()) << "back 5 seconds later";
    // The insect is back, yet vines stay off: the item's effect on them outlasts the five seconds.
    field.delay();
    EXPECT_EQ(roundtest::clonesOf(*r.run, "vine"), 1);
}

TEST(lotusLeafCreat, endsTheRoundOnlyWhenASinkingLeafIsCloserThanOne) {
    struct Case {
        float dist;
        bool ends;
    };
    // The limit is strict: 0.99 ends the round, exactly 1 does not.
    for (auto c : std::initializer_list<Case>{{0.99f, true}, {1.0f, false}, {2.5f, false}}) {
        SCOPED_TRACE(c.dist);
        Round r;
        r.to(roundtest::kStartFrame + 1);
        r.field().jumpState(c.dist);
        EXPECT_EQ(r.frog().gameOver, c.ends);
        // A destroyed object may still be found until the frame ends, so a pending removal counts
        // as gone.
        EXPECT_EQ(r.run->world().findActive("frog_Shadow") == nullptr || r.obj("frog_Shadow")->destroyPending(),
                  c.ends);
        // gameOver is set at once, but the rig and the field stop a little later, within these 30
        // frames.
        r.step(30);
        EXPECT_EQ(r.rig().start, !c.ends);
        EXPECT_EQ(r.field().start, !c.ends);
    }
}

TEST(lotusLeafCreat, keepsTheCounterAndDifficultyForALandingAfterTheRoundEnded) {
    Round r;
    r.step();
    auto& field = r.field();
    field.start = false;
    game::lotusLeafCreat::i = 9;
    field.delay();
    // The second call shows that the counter stood still: otherwise it would have placed
    // lotusLeaf10 and taken the row for 10, with set_y 0.4 and destroyDelay 2.4.
    field.delay();
    EXPECT_EQ(game::lotusLeafCreat::i, 9);
    EXPECT_EQ(field.set_y, 0.0f);
    EXPECT_EQ(field.destroyDelay, 3.0f);
    // The text still moves on. A landing shows the counter before it less 3, here 9 - 3 = 6, just
    // as the first landing goes from 4 to "Jump : 1".
    EXPECT_EQ(test::text(*r.run, "text_jump"), "Jump : 6");
    EXPECT_NE(r.run->world().findActive("lotusLeaf9"), nullptr);
    EXPECT_EQ(r.run->world().findActive("lotusLeaf10"), nullptr);
}

TEST(lotusLeafCreat, leapfrogsTheTwoBackgroundTilesInTurn) {
    Round r;
    r.step();
    // The tiles are 14.09 high. Each call lifts the lower one by two heights, so nextBG goes from
    // 14.09 to 42.27, right above screen at 28.18.
    r.field().BGLocate();
    EXPECT_FLOAT_EQ(r.obj("screen")->position().y, 28.18f);
    EXPECT_FLOAT_EQ(r.obj("nextBG")->position().y, 14.09f);
    r.field().BGLocate();
    EXPECT_FLOAT_EQ(r.obj("nextBG")->position().y, 42.27f);
    EXPECT_FLOAT_EQ(r.obj("screen")->position().x, 10.0f);
}

}  // namespace
