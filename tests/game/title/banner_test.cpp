/*
 * Runs the title scene without a window and compares the ad service's recorded calls, in order,
 * with those the banner manager should make. Settings and script lines go in before boot; the
 * tests then step to a frame and read the record. They never clear that record, so a repeated call
 * would show up as an extra entry.
 */
#include <gtest/gtest.h>

#include "common/run_helpers.h"
#include "game/title/AdmobManager.h"

namespace {

int activeManagers(headless::Run& run) {
    int n = 0;
    // A copy that is switched off, or sits under a parent that is, does not count.
    for (const auto& o : run.world().objects())
        if (o->activeInHierarchy() && o->behaviour<game::AdmobManager>()) ++n;
    return n;
}

TEST(AdmobManager, firstCopySetsUpTheBannerOnceAndOutlivesSceneLoads) {
    headless::Run run(test::options(0));
    run.boot();
    run.stepTo(2);
    const std::vector<std::string> once{"initialise house-banner house-fullscreen",
                                        "showBanner 320x50 bottom-centre margin 30 defaultBanner"};
    EXPECT_EQ(run.ads().calls, once);
    engine::SceneObject* first = run.world().findActive("adBanner");
    ASSERT_NE(first, nullptr);

    // Title again, then the round (which has no banner of its own), then the title once more.
    for (int scene : {0, 1, 0}) {
        SCOPED_TRACE(scene);
        run.engine().loadScene(scene);
        run.stepFrames(2);
        EXPECT_EQ(activeManagers(run), 1);
        // Comparing pointers shows that the first object itself survived, not a new one with the
        // same name.
        EXPECT_EQ(run.world().findActive("adBanner"), first);
        EXPECT_EQ(run.ads().calls, once);
    }
}

TEST(AdmobManager, identifiersComeFromTheSettingsWhenTheyAreThere) {
    struct Case {
        const char* banner;
        const char* full;
        const char* call;
    };
    for (auto c :
         std::initializer_list<Case>{{"unit/banner-7", "unit/full-7", "initialise unit/banner-7 unit/full-7"},
                                     {"unit/banner-7", nullptr, "initialise unit/banner-7 house-fullscreen"}}) {
        SCOPED_TRACE(c.call);
        headless::Run run(test::options(0));
        run.settings().setString("adBannerId", c.banner);
        // A null leaves the key unset, so the second case shows that each identifier falls back
        // separately.
        if (c.full) run.settings().setString("adFullScreenId", c.full);
        run.boot();
        ASSERT_FALSE(run.ads().calls.empty());
        EXPECT_EQ(run.ads().calls.front(), c.call);
    }
}

TEST(AdmobManager, hideThenShowRemovesAndRequestsTheSameBanner) {
    headless::Run run(test::options(0));
    run.addScript("@3 call adBanner HideADBanner\n@4 call adBanner ShowADBanner\n");
    run.boot();
    run.stepTo(4);
    // Asserted because entries 2 and 3 are read next; 0 and 1 come from the start.
    ASSERT_EQ(run.ads().calls.size(), 4u);
    EXPECT_EQ(run.ads().calls[2], "removeBanner defaultBanner");
    EXPECT_EQ(run.ads().calls[3], "showBanner 320x50 bottom-centre margin 30 defaultBanner");
    EXPECT_TRUE(run.problems().empty());
}

}  // namespace
