#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "common/run_helpers.h"
#include "engine/core/random.h"
#include "engine/core/scene/camera_math.h"
#include "game/round/colliderObj.h"
#include "game/round/insect.h"

namespace {

constexpr int kRound = 1;

// The draws of one flight's start, in the order the insect takes them.
struct Flight {
    int chance, side, size, startY, endY;
};

Flight drawFlight(engine::Random& r) {
    Flight f{};
    f.chance = r.range(0, 100);
    f.side = r.range(0, 2);
    f.size = r.range(0, 2);
    f.startY = r.range(-1, 8);
    f.endY = r.range(-1, 8);
    return f;
}

// First seed whose opening draws give a flight of the wanted shape.
uint64_t seedFor(const std::function<bool(const Flight&)>& wanted) {
    for (uint64_t s = 1; s < 100000; ++s) {
        engine::Random r(s);
        Flight f = drawFlight(r);
        if (f.chance < 60 && wanted(f)) return s;
    }
    ADD_FAILURE() << "no seed found";
    return 1;
}

struct InsectRound {
    headless::Run run{test::options(kRound)};
    engine::SceneObject* bug = nullptr;
    game::insect* fly = nullptr;

    InsectRound() {
        run.boot();
        bug = test::object(run, "insect_0");
        fly = bug ? bug->behaviour<game::insect>() : nullptr;
    }
    // Shows the insect object as the leaf field does; its insects start on the next frame.
    void showInsectsBefore(long long frame, uint64_t seed) {
        run.stepTo(frame - 1);
        run.engine().random().reseed(seed);
        test::object(run, "insect")->setActive(true);
    }
};

TEST(insect, aLevelFlightAcrossTheSideArrivesOnItsTwoHundredSeventySeventhFrame) {
    InsectRound r;
    ASSERT_NE(r.fly, nullptr);
    uint64_t seed = seedFor([](const Flight& f) { return f.startY == f.endY && f.size == 0; });
    engine::Random replay(seed);
    Flight f = drawFlight(replay);
    r.showInsectsBefore(10, seed);
    r.run.stepTo(10);  // set off in its start, and took the first step in the same frame
    const int fromX = f.side != 0 ? 5 : -6, toX = f.side != 0 ? -6 : 5;
    EXPECT_EQ(r.fly->x1, fromX);
    EXPECT_EQ(r.fly->x2, toX);
    EXPECT_EQ(r.fly->tarPos, (engine::Vec3{static_cast<float>(toX), static_cast<float>(f.endY), 0}));
    EXPECT_NEAR(r.bug->position().x, fromX + (toX - fromX) / 90.0f, 1e-4);
    EXPECT_EQ(r.bug->position().y, static_cast<float>(f.startY));
    r.run.stepTo(10 + 275);
    EXPECT_TRUE(r.fly->move);
    r.run.stepTo(10 + 276);
    EXPECT_FALSE(r.fly->move);
    EXPECT_TRUE(r.fly->posSet);
    EXPECT_LT(engine::distance(r.bug->position(), r.fly->tarPos), 0.5f);
}

TEST(insect, flightsCrossBetweenWholeHeightsAndASmallOneRegainsItsSizeButKeepsItsPicture) {
    InsectRound r;
    ASSERT_NE(r.fly, nullptr);
    r.showInsectsBefore(10, 7);
    engine::SceneObject* body = r.bug->children().front();
    std::set<int> heights;
    int flights = 0, smallArrivals = 0;
    bool flying = false;
    engine::Vec3 target{};
    std::string restingPicture;
    // About half a minute: the unplayed round has ended and left for the title scene by 40 s.
    for (long long frame = 10; frame < 10 + 60 * 32; ++frame) {
        r.run.stepTo(frame);
        SCOPED_TRACE(frame);
        const std::string& picture = body->renderer()->material().texture;
        if (r.fly->move && !flying) {
            ++flights;
            target = r.fly->tarPos;
            EXPECT_TRUE((r.fly->x1 == 5 && r.fly->x2 == -6) || (r.fly->x1 == -6 && r.fly->x2 == 5));
            EXPECT_EQ(target.x, static_cast<float>(r.fly->x2));
            EXPECT_EQ(target.z, 0.0f);
            // Flights after the first set off in the checks, after this frame's step, so the
            // start place still shows; the first one has moved a step from it already.
            engine::Vec3 from = flights > 1 ? r.bug->position() : target;
            EXPECT_EQ(from.x, static_cast<float>(flights > 1 ? r.fly->x1 : r.fly->x2));
            for (float y : {from.y, target.y}) {
                EXPECT_EQ(y, std::floor(y));
                EXPECT_GE(y, -1.0f);
                EXPECT_LE(y, 7.0f);
                heights.insert(static_cast<int>(y));
            }
            engine::Vec3 size = picture == "insect_small" ? r.fly->defScale * 0.6f : r.fly->defScale;
            EXPECT_EQ(r.bug->localScale(), size);
        }
        if (flying && r.fly->move) {
            EXPECT_EQ(r.fly->tarPos, target);  // checks in flight start nothing
        }
        if (flying && !r.fly->move) {
            if (picture == "insect_small") ++smallArrivals;
            EXPECT_EQ(r.bug->localScale(), r.fly->defScale);
            restingPicture = picture;
        }
        if (!flying && !r.fly->move && !restingPicture.empty()) {
            EXPECT_EQ(picture, restingPicture);  // kept until the next flight
        }
        flying = r.fly->move;
    }
    EXPECT_GE(flights, 5);
    EXPECT_GE(smallArrivals, 1);
    EXPECT_GE(heights.size(), 4u);
}

TEST(insect, hiddenInMidFlightItFinishesFromWhereItWasThenNeverFliesAgain) {
    InsectRound r;
    ASSERT_NE(r.fly, nullptr);
    r.showInsectsBefore(10, seedFor([](const Flight&) { return true; }));
    engine::SceneObject* group = test::object(r.run, "insect");
    r.run.stepTo(100);
    ASSERT_TRUE(r.fly->move);
    group->setActive(false);
    engine::Vec3 where = r.bug->position();
    r.run.stepTo(400);
    EXPECT_EQ(r.bug->position(), where);
    group->setActive(true);
    r.run.stepTo(401);
    EXPECT_NE(r.bug->position(), where);
    EXPECT_TRUE(r.fly->move);
    r.run.stepTo(800);
    ASSERT_FALSE(r.fly->move);
    engine::Vec3 rest = r.bug->position();
    r.run.stepTo(800 + 60 * 25);
    EXPECT_FALSE(r.fly->move);
    EXPECT_EQ(r.bug->position(), rest);
}

TEST(insect, stayInTheSideAreaWhileThePondAndTheCameraRigClimb) {
    InsectRound r;
    ASSERT_NE(r.fly, nullptr);
    r.showInsectsBefore(10, seedFor([](const Flight&) { return true; }));
    r.run.stepTo(11);
    while (r.fly->move) r.run.stepFrames(1);
    r.fly->posSet = false;  // keeps it resting where it arrived
    engine::Vec3 rest = r.bug->position();
    for (const char* climbing : {"moveBase", "screen", "nextBG"}) {
        engine::SceneObject* o = test::object(r.run, climbing);
        ASSERT_NE(o, nullptr);
        o->setPosition(o->position() + engine::Vec3{0, 40, 0});
    }
    r.run.stepFrames(60);
    EXPECT_EQ(r.bug->position(), rest);
    // The menu camera, which stays put, sees the middle of the insects' area.
    engine::SceneObject* cam = test::object(r.run, "menuCamera");
    ASSERT_NE(cam, nullptr);
    engine::Vec3 s = engine::worldToScreen(*cam, {-0.5f, 3, 0}, r.run.engine().screen());
    EXPECT_TRUE(engine::insideViewport(*cam, {s.x, s.y}, r.run.engine().screen()));
}

TEST(colliderObj, remembersTheLastObjectWhoseColliderCameIntoItsTrigger) {
    headless::Run run(test::options(kRound));
    run.boot();
    run.stepTo(5);
    engine::SceneObject* item = test::object(run, "itemMain");
    ASSERT_NE(item, nullptr);
    auto* relay = item->behaviour<game::colliderObj>();
    ASSERT_NE(relay, nullptr);
    engine::SceneObject& visitor = run.world().create("visitor");
    visitor.addCollider();
    visitor.setPosition(item->position() + engine::Vec3{5, 0, 0});
    run.stepTo(6);
    EXPECT_FALSE(relay->conObj);
    visitor.setPosition(item->position());
    run.stepTo(7);
    EXPECT_EQ(relay->conObj.get(), &visitor);
}

}  // namespace
