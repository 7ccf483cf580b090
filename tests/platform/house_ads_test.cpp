/*
 * Asks the ad object where a banner would land in windows of given sizes; no real window is
 * opened. A banner goes in as phone units with a margin and a name, and its rectangle comes back
 * in pixels with y counted from the bottom edge. The name ties showing, looking up and removing
 * together.
 */
#include "engine/platform/house_ads/house_ads.h"

#include <gtest/gtest.h>

TEST(HouseAds, placesTheBannerWhereAskedScaledByDensityAndRemovesItByName) {
    struct Case {
        int w, h;
        engine::AdPosition pos;
        // At density 1.5 the 320 by 50 banner becomes 480 by 75 and its margin 15. Centred, x is
        // (540 - 480) / 2 = 30; Bottom starts at x 0.
        engine::Rect at;
    };
    // 360 units wide phone: a 540 pixel window has density 1.5.
    for (const auto& c : std::initializer_list<Case>{
             {540, 960, engine::AdPosition::BottomCenter, {30, 15, 480, 75}},
             {1080, 1920, engine::AdPosition::BottomCenter, {60, 30, 960, 150}},
             {540, 960, engine::AdPosition::TopCenter, {30, 960 - 15 - 75, 480, 75}},
             {540, 960, engine::AdPosition::Bottom, {0, 15, 480, 75}},
         }) {
        SCOPED_TRACE(c.w);
        engine::HouseAds ads;
        ads.setLogSink([](const std::string&) {});
        ads.initialise("banner-from-settings", "full-from-settings");
        EXPECT_EQ(ads.bannerId(), "banner-from-settings");
        ads.showBanner(320, 50, c.pos, 10, "main");
        engine::Rect r;
        ASSERT_TRUE(ads.placement("main", c.w, c.h, r));
        EXPECT_EQ(r, c.at);
        engine::ScreenOverlay overlay;
        ads.fillOverlay(overlay, c.w, c.h);
        ASSERT_EQ(overlay.items.size(), 1u);
        EXPECT_EQ(overlay.items[0].texture, "house_banner");
        // Removing a name that was not shown must leave the other banner in place.
        ads.removeBanner("other");
        EXPECT_TRUE(ads.placement("main", c.w, c.h, r));
        ads.removeBanner("main");
        EXPECT_FALSE(ads.placement("main", c.w, c.h, r));
    }
}

TEST(HouseAds, aLandscapeWindowSizesTheBannerToTheGamesColumn) {
    // 720 pixels high hold a column 720 * 7.2 / 8.76 wide, which stands for a phone 360 units wide.
    engine::HouseAds ads;
    ads.setLogSink([](const std::string&) {});
    ads.showBanner(320, 50, engine::AdPosition::BottomCenter, 10, "main");
    engine::Rect r;
    ASSERT_TRUE(ads.placement("main", 1280, 720, r));
    // About 1.644, so the banner is about 526 wide and starts near x 377.
    float d = 720 * 7.2f / 8.76f / 360;
    EXPECT_NEAR(r.w, 320 * d, 0.01f);
    EXPECT_NEAR(r.h, 50 * d, 0.01f);
    EXPECT_NEAR(r.x, (1280 - 320 * d) / 2, 0.01f);
    EXPECT_NEAR(r.y, 10 * d, 0.01f);
}
