// The plan leaves out a camera whose whole viewport a later camera paints over.
#include "engine/platform/gles2/draw_plan.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace {

struct Case {
    const char* what;
    engine::Rect frontViewport;
    bool frontClears;
    std::vector<std::string> drawn;
};

}  // namespace

TEST(drawPlan, aCameraPaintedOverByALaterOneIsLeftOut) {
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
            cam.depth = depth;
            return cam;
        };
        camera("back", 0);
        auto& front = camera("front", 1);
        front.viewport = c.frontViewport;
        front.clearColor = c.frontClears;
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
