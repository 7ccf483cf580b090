/*
 * Asks for one 320x50 banner at several window sizes and positions, then checks its rectangle,
 * what the overlay draws for it and that it goes away by name. Rectangles are in window pixels,
 * with y counted from the bottom edge.
 */
#include "engine/platform/house_ads/house_ads.h"

#include <gtest/gtest.h>

TEST(HouseAds, placesTheBannerWhereAskedScaledByDensityAndRemovesItByName) {
    struct Case {
        int w, h;
        engine::AdPosition pos;
        engine::Rect at;
    };
    // 360 units wide phone: a 540 pixel window has density 1.5.
    for (const auto& c : std::initializer_list<Case>{
             {540, 960, engine::AdPosition::BottomCenter, {30, 15, 480, 75}},
             {1080, 1920, engine::AdPosition::BottomCenter, {60, 30, 960, 150}},
             {540, 960, engine::AdPosition::TopCenter, {30, 960 - 15 - 75, 480, 75}},
             {540, 960, engine::AdPosition::Bottom, {0, 15, 480, 75}},
             // A landscape window counts its short side: 720 pixels high is density 2.
             {1280, 720, engine::AdPosition::BottomCenter, {320, 20, 640, 100}},
         }) {
        SCOPED_TRACE(c.w);
        engine::HouseAds ads;
        ads.setLogSink([](const std::string&) {});
        ads.initialise("banner-from-settings", "full-from-settings");
        EXPECT_EQ(ads.bannerId(), "banner-from-settings");
        // The size and the margin of 10 are units, not pixels: at density 1.5 they become 480x75
        // and 15, and centring gives x = (540 - 480) / 2 = 30.
        ads.showBanner(320, 50, c.pos, 10, "main");
        engine::Rect r;
        ASSERT_TRUE(ads.placement("main", c.w, c.h, r));
        EXPECT_EQ(r, c.at);
        engine::ScreenOverlay overlay;
        ads.fillOverlay(overlay, c.w, c.h);
        ASSERT_EQ(overlay.items.size(), 1u);
        EXPECT_EQ(overlay.items[0].texture, "house_banner");
        // Removing a name that was never shown leaves the banner in place.
        ads.removeBanner("other");
        EXPECT_TRUE(ads.placement("main", c.w, c.h, r));
        ads.removeBanner("main");
        EXPECT_FALSE(ads.placement("main", c.w, c.h, r));
    }
}
