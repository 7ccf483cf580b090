/*
 * Checks how a round's items draw their kind, get collected near the frog and hand out their
 * reward. A fixture runs a round to frame 20 and clones items from "itemMain"; such an item starts
 * on frame 21, checks its distance to the frog there and again every 12 frames, so the expected
 * frames are 21, 33, 45 and so on. The random generator is reseeded just before that start to fix
 * the kinds. One test instead plays a long round through the round driver and adds up the rewards
 * met on the way.
 */
#include <initializer_list>
#include <map>

#include "common/run_helpers.h"
#include "engine/core/random.h"
#include "game/round/item.h"
#include "game/round/lotusLeafCreat.h"
#include "round/round_driver.h"

namespace {

constexpr int kRound = 1;
// Both lists are indexed by the kind an item draws, 0 to 2, so their order has to follow the kind
// numbers.
const char* const kItemPictures[3] = {"item_points", "item_insect_away", "item_time"};
const char* const kPanelPictures[3] = {"itempanel_points", "itempanel_insect", "itempanel_time"};

// First seed whose opening draws give these item kinds, one per item in order.
uint64_t seedForKinds(std::initializer_list<int> kinds) {
    for (uint64_t s = 1; s < 100000; ++s) {
        engine::Random r(s);
        bool all = true;
        // After a mismatch the short circuit stops drawing, which does no harm because that seed
        // is dropped and the next one gets a fresh generator.
        for (int k : kinds) all = all && r.range(0, 3) == k;
        if (all) return s;
    }
    ADD_FAILURE() << "no seed found";
    return 1;
}

// A round in its countdown, with the frog resting on the opening leaf.
struct ItemRound {
    headless::Run run{test::options(kRound)};
    engine::SceneObject* frog = nullptr;

    ItemRound() {
        run.boot();
        run.stepTo(20);
        frog = test::object(run, "frog");
    }
    // An item placed as the leaf field places one, `offset` away from the frog.
    engine::SceneObject& place(engine::Vec3 offset) {
        // Frame 20 is already over when a test places its item, so the item's start, and with it
        // the draw of its kind, falls in frame 21.
        engine::SceneObject* main = test::object(run, "itemMain");
        return run.world().clone(*main, frog->position() + offset, engine::Quat::fromEuler({-90, 0, 0}));
    }
    bool gone(engine::SceneObject* o) {
        // Only addresses are compared and the pointer is never followed, because a collected item
        // has left the world's list.
        for (const auto& p : run.world().objects())
            if (p.get() == o) return false;
        return true;
    }
    bool soundThisFrame(const std::string& clip) {
        for (const auto& s : run.engine().soundsThisFrame())
            if (s.clip == clip) return true;
        return false;
    }
};

TEST(item, eachKindShowsItsPictureAndOnCollectionGivesItsRewardAndPopsThePanel) {
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        ItemRound r;
        ASSERT_NE(r.frog, nullptr);
        auto* field = test::object(r.run, "screen")->behaviour<game::lotusLeafCreat>();
        ASSERT_NE(field, nullptr);
        // Reseeding has to come after the fixture's 20 frames and before frame 21, or the item's
        // draw would not be the seed's first.
        r.run.engine().random().reseed(seedForKinds({kind}));
        // One unit away is out of reach, so the check on frame 21 leaves the item in place for its
        // picture and animation to be looked at.
        engine::SceneObject* it = &r.place({1, 0, 0});
        r.run.stepTo(21);  // the kind is drawn in the item's start
        auto* b = it->behaviour<game::item>();
        EXPECT_EQ(b->rnd, kind);
        EXPECT_EQ(it->childByName("itemObj")->renderer()->material().texture, kItemPictures[kind]);
        EXPECT_TRUE(it->animation()->isPlaying("ro"));
        EXPECT_FLOAT_EQ(it->animation()->speed("ro"), 0.5f);

        engine::Vec3 at = r.frog->position() + engine::Vec3{0.3f, 0, 0};
        it->setPosition(at);
        r.run.stepTo(33);  // the next check, 0.2 s after the first
        EXPECT_TRUE(r.gone(it));
        EXPECT_TRUE(r.soundThisFrame("pop"));
        engine::SceneObject* panel = test::object(r.run, "itemPanel");
        EXPECT_EQ(panel->renderer()->material().texture, kPanelPictures[kind]);
        EXPECT_EQ(panel->position(), (engine::Vec3{at.x, at.y - 1.4f, at.z}));
        EXPECT_FLOAT_EQ(panel->localScale().x, 0.3f);  // a fifth, and the first step
        engine::SceneObject* effect = r.run.world().findActive("itemSparkle(Clone)");
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->position(), at);
        EXPECT_EQ(effect->rotation(), engine::Quat{});
        // Kind 0 adds 100000 points, kind 1 turns vineState off and kind 2 sets delayAdd to 0.5;
        // each run also checks that the other two rewards stay away.
        EXPECT_EQ(r.run.settings().getInt("bonusScore"), kind == 0 ? 100000 : 0);
        EXPECT_EQ(field->delayAdd, kind == 2 ? 0.5f : 0.0f);
        EXPECT_EQ(field->vineState, kind != 1);
        EXPECT_EQ(test::object(r.run, "insect")->activeSelf(), false);
        // Five seconds on, the extra delay has run out and the panel is back at its parking place;
        // the insects show only now, not at the moment of collection.
        r.run.stepTo(33 + 300);
        EXPECT_EQ(field->delayAdd, 0.0f);
        EXPECT_EQ(test::object(r.run, "insect")->activeSelf(), kind == 1);  // in before leaf 50
        EXPECT_EQ(panel->position(), (engine::Vec3{30, -40, -2.55f}));
    }
}

TEST(item, twoBonusPointItemsInOneRoundAddTwoHundredThousand) {
    ItemRound r;
    ASSERT_NE(r.frog, nullptr);
    r.run.engine().random().reseed(seedForKinds({0, 0}));
    r.place({0.2f, 0, 0});
    // Both items lie 0.2 from the frog, so both go in the check on frame 21, and the second must
    // add to the score rather than replace it.
    r.place({0, 0.2f, 0});
    r.run.stepTo(21);
    EXPECT_EQ(r.run.settings().getInt("bonusScore"), 200000);
}

TEST(item, isCollectedOnlyFromNearerThanHalfAUnit) {
    struct Case {
        float distance;
        bool collected;
    };
    // The limit itself does not count as near. 0.4375 is 7/16, exact in binary, and the distance
    // is compared exactly below so that rounding cannot blur the case at 0.5.
    for (auto [distance, collected] : std::initializer_list<Case>{{0.5f, false}, {0.4375f, true}}) {
        SCOPED_TRACE(distance);
        ItemRound r;
        ASSERT_NE(r.frog, nullptr);
        engine::SceneObject* it = &r.place({distance, 0, 0});
        EXPECT_EQ(engine::distance(it->position(), r.frog->position()), distance);
        // Checks fall on frames 21, 33, 45, 57 and 69, so the far item is passed over five times.
        r.run.stepTo(21 + 12 * 4);
        EXPECT_EQ(r.gone(it), collected);
    }
}

TEST(item, checksEveryFifthOfASecondBothWhileWaitingAndWhileWatching) {
    // A waiting item sits on the frog until it goes live; a live one is brought to the frog.
    struct Case {
        bool live;
        float away;
        long long changeBefore;
        long long collectedOn;
    };
    // The waiting item goes live after frame 39 and is taken at the check on 45; the live one is
    // moved after frame 24 and taken on 33. Neither may go a frame earlier.
    for (auto c : std::initializer_list<Case>{{false, 0, 40, 45}, {true, 3, 25, 33}}) {
        SCOPED_TRACE(c.live);
        ItemRound r;
        ASSERT_NE(r.frog, nullptr);
        engine::SceneObject* it = &r.place({c.away, 0, 0});
        auto* b = it->behaviour<game::item>();
        b->itemState = c.live;
        r.run.stepTo(c.changeBefore - 1);
        if (c.live) it->setPosition(r.frog->position());
        else b->itemState = true;
        r.run.stepTo(c.collectedOn - 1);
        EXPECT_FALSE(r.gone(it));
        r.run.stepTo(c.collectedOn);
        EXPECT_TRUE(r.gone(it));
    }
}

TEST(item, everyItemOfALongRoundIsCollectedAndItsPointsAddUp) {
    roundtest::Round round;
    std::map<uint64_t, int> kinds;  // item object id -> kind, once live
    auto note = [&] {
        for (const auto& o : round.run->world().objects())
            if (o->clonedFrom() == "itemMain" && !o->destroyPending())
                if (auto* b = o->behaviour<game::item>(); b && b->started()) kinds[o->id()] = b->rnd;
    };
    for (int landing = 1; landing <= 51; ++landing) {
        ASSERT_TRUE(round.land(1)) << landing;
        note();
    }
    round.step(13);               // the frog is on leaf 51: the item of leaf 50 went with the last landing's check
    EXPECT_EQ(kinds.size(), 3u);  // leaves 20, 35 and 50
    int points = 0;
    // Ids are kept instead of pointers, since the items are destroyed by the time they are looked
    // up here.
    for (auto [id, kind] : kinds) {
        SCOPED_TRACE(id);
        points += kind == 0 ? 100000 : 0;
        for (const auto& o : round.run->world().objects()) EXPECT_NE(o->id(), id);
    }
    EXPECT_EQ(round.run->settings().getInt("bonusScore"), points);
}

}  // namespace

TEST(item, aPanelThatWouldLandOnTheJumpPadsShowsAboveTheItem) {
    ItemRound r;
    ASSERT_NE(r.frog, nullptr);
    // Low on the screen, just above the pads: 1.4 below it is where the pads are.
    engine::SceneObject* pad = test::object(r.run, "pad2");
    engine::Vec3 at{r.frog->position().x, pad->position().y + 1.0f, r.frog->position().z};
    engine::SceneObject* it = &r.place({0, 0, 0});
    it->setPosition(at);
    r.frog->setPosition(at);
    r.run.stepTo(40);
    ASSERT_TRUE(r.gone(it));
    // With the item 1 above the pad, a panel 1.4 below it would sit 0.4 under the pad's middle, so
    // it goes 1.4 above the item instead.
    EXPECT_EQ(test::object(r.run, "itemPanel")->position(), (engine::Vec3{at.x, at.y + 1.4f, at.z}));
}
