// The plan leaves out a camera whose whole viewport a later camera paints over.
#include "engine/platform/gles2/draw_plan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"

namespace {

// One arrangement of the later camera, with the names of the cameras that should remain in the
// plan, in drawing order.
struct Case {
    const char* what;
    engine::Rect frontViewport;
    bool frontClears;
    std::vector<std::string> drawn;
};

}  // namespace

TEST(drawPlan, aCameraPaintedOverByALaterOneIsLeftOut) {
    // The back camera may go only if the front one both clears and covers its whole viewport. With
    // half the width covered, or without clearing, some of the back picture can still show, so
    // both stay.
    for (const Case& c :
         {Case{"a later camera clears all of it", {0, 0, 1, 1}, true, {"front"}},
          Case{"a later camera clears half of it", {0, 0, 0.5f, 1}, true, {"back", "front"}},
          Case{"a later camera draws over it without clearing", {0, 0, 1, 1}, false, {"back", "front"}}}) {
        SCOPED_TRACE(c.what);
        engine::Registry registry;
        engine::Engine e(registry, nullptr, engine::Services{}, 1);
        auto camera = [&](const char* name, int depth) -> engine::Camera& {
            auto& o = e.world().create(name);
            o.setLocalPosition({0, 0, -10});
            auto& cam = o.addCamera();
            // Depth decides which camera is the later one: "front" at 1 draws after "back" at 0.
            cam.depth = depth;
            return cam;
        };
        camera("back", 0);
        auto& front = camera("front", 1);
        front.viewport = c.frontViewport;
        front.clearColor = c.frontClears;
        // Both cameras look at this quad, so an empty view cannot be the reason for leaving one
        // out.
        auto& quad = e.world().create("quad");
        quad.addRenderer().size = {1, 1};
        engine::DrawPlanner planner;
        std::vector<std::string> drawn;
        for (const auto& plan :
             planner.plan(e.world(), 64, 64, [](const std::string&, bool) { return engine::PictureLook{}; }))
            drawn.push_back(plan.camera->name());
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST(drawPlan, aPictureDrawnSmallEnoughForASmallerMipLevelIsMarkedForItsMipmaps) {
    struct Shown {
        const char* what;
        float size, turn, texels;
        bool shrunk;
    };
    // In a 64x64 view 2 units high, a 2-unit quad shows a 64-texel picture one to one.
    for (const Shown& c :
         {Shown{"twice its size", 4, 0, 64, false}, Shown{"half its size", 1, 0, 64, true},
          Shown{"a little smaller, where the largest level is still the nearest", 1.6f, 0, 64, false},
          Shown{"two thirds of its size, where the next level is", 1.4f, 0, 64, true},
          Shown{"a little larger, turned", 2.6f, 30, 64, false},
          Shown{"a larger picture at that size", 2.5f, 0, 256, true}, Shown{"seen edge on", 4, 90, 64, true}}) {
        SCOPED_TRACE(c.what);
        engine::Registry registry;
        engine::Engine e(registry, nullptr, engine::Services{}, 1);
        auto& cam = e.world().create("camera");
        cam.setLocalPosition({0, 0, -10});
        cam.addCamera().size = 1;
        auto& quad = e.world().create("quad");
        quad.setLocalEuler({c.turn == 90 ? 90.0f : 0.0f, 0, c.turn == 90 ? 0.0f : c.turn});
        auto& r = quad.addRenderer();
        r.size = {c.size, c.size};
        r.sharedMaterial().texture = "leaf";
        auto lookup = [&c](const std::string&, bool) {
            engine::PictureLook l;
            l.slot = 0;
            l.place.repeat = l.place.mipmapped = true;
            l.texels = {c.texels, c.texels};
            l.opaque = true;  // not taken for a layer over the view when it covers it
            return l;
        };
        engine::DrawPlanner planner;
        auto plan = planner.plan(e.world(), 64, 64, lookup);
        ASSERT_EQ(plan.size(), 1u);
        ASSERT_EQ(plan[0].items.size(), 1u);
        ASSERT_EQ(plan[0].items[0].kind, engine::PlannedItem::Kind::Quad);
        EXPECT_EQ(plan[0].items[0].shrunk, c.shrunk);
    }
}

// With its cover known, a picture is planned as the parts of it that show, and the opaque ground behind it
// is planned around its solid part, a pixel short of its edges so that no pixel is left between them.
TEST(drawPlan, aPictureWithACoverIsDrawnWhereItShowsAndTheGroundIsLeftOutUnderItsSolidPart) {
    engine::Registry registry;
    engine::Engine e(registry, nullptr, engine::Services{}, 1);
    auto& cam = e.world().create("camera");
    cam.setLocalPosition({0, 0, -10});
    cam.addCamera().size = 1;
    auto quad = [&](const char* name, float z, float size) {
        auto& o = e.world().create(name);
        o.setLocalPosition({0, 0, z});
        auto& r = o.addRenderer();
        r.size = {size, size};
        r.sharedMaterial().texture = name;
    };
    quad("ground", 5, 2);
    quad("badge", 0, 1);
    engine::PictureCover cover;
    cover.parts = {{0.25f, 0.25f, 0.75f, 0.75f, true}, {0.1f, 0.25f, 0.25f, 0.75f, false}};
    auto lookup = [&](const std::string& name, bool) {
        engine::PictureLook l;
        l.slot = 0;
        l.texels = {64, 64};
        l.opaque = name == "ground";
        if (name == "badge") l.cover = &cover;
        return l;
    };
    engine::DrawPlanner planner;
    auto plan = planner.plan(e.world(), 256, 256, lookup);
    ASSERT_EQ(plan.size(), 1u);
    float groundArea = 0;
    int badgeParts = 0;
    for (const auto& it : plan[0].items) {
        float w = std::fabs(it.corners[1].x - it.corners[0].x), h = std::fabs(it.corners[3].y - it.corners[0].y);
        if (it.object->name() == "ground") {
            groundArea += w * h;
            // Nothing of the ground over the middle of the solid part.
            float cx = (it.corners[0].x + it.corners[1].x) / 2, cy = (it.corners[0].y + it.corners[3].y) / 2;
            EXPECT_FALSE(std::fabs(cx) < w / 2 && std::fabs(cy) < h / 2) << "at " << cx << "," << cy;
        } else {
            ++badgeParts;
            EXPECT_EQ(it.solid, std::fabs(it.uv[0] - 0.25f) < 1e-6f);
        }
    }
    EXPECT_EQ(badgeParts, 2);
    // The view is 2 x 2 units at 128 pixels a unit; the solid part 0.5 x 0.5, less a pixel all round.
    const float pixel = 1.0f / 128, hole = 0.5f - 2 * pixel;
    EXPECT_NEAR(groundArea, 4 - hole * hole, 1e-4f);
}
