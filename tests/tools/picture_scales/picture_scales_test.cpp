// The picture size list the asset generator follows still matches how the scenes draw: a picture it
// keeps without mipmaps is never drawn smaller than itself, one it keeps at half size never larger than
// half. A scene change that breaks either fails here; `picture_scales > content/picture_sizes.json` mends.
#include <gtest/gtest.h>

#include "engine/platform/assets/asset_manifest.h"
#include "scene_pictures.h"
#include "tools/picture_scales/picture_scales.h"

TEST(pictureSizes, theListedPicturesAreDrawnAsTheListSays) {
    engine::AssetManifest pictures = engine::AssetManifest::load(FROG_ASSET_DIR, FROG_CONTENT_DIR);
    ASSERT_TRUE(pictures.ok()) << pictures.error();
    auto measured = scales::measure(pictures, FROG_ASSET_DIR);
    auto listed = assets::pictureSizes(FROG_CONTENT_DIR);
    ASSERT_FALSE(listed.empty());
    ASSERT_LE(listed.size(), measured.size());
    for (size_t s = 0; s < listed.size(); ++s) {
        SCOPED_TRACE("scene " + std::to_string(s));
        for (const std::string& name : listed[s].flat) {
            ASSERT_TRUE(measured[s].count(name)) << name << " is listed but never drawn";
            EXPECT_LE(measured[s].at(name).most, 1.0) << name;
        }
        for (const std::string& name : listed[s].half) {
            ASSERT_TRUE(measured[s].count(name)) << name << " is listed but never drawn";
            EXPECT_GE(measured[s].at(name).least, 2.0) << name;
        }
    }
}

TEST(pictureSizes, aPictureDrawnBothLargerAndSmallerThanItselfKeepsItsSizeAndMipmaps) {
    engine::AssetManifest pictures = engine::AssetManifest::load(FROG_ASSET_DIR, FROG_CONTENT_DIR);
    struct Case {
        double least, most;
        bool flat, half;
    };
    for (const Case& c : std::initializer_list<Case>{{0.4, 0.9, true, false},
                                                     {0.4, 1.0, true, false},
                                                     {0.9, 1.1, false, false},
                                                     {1.9, 3.0, false, false},
                                                     {2.0, 3.0, false, true}}) {
        SCOPED_TRACE(std::to_string(c.least) + ".." + std::to_string(c.most));
        auto sizes = scales::decide({{{"leaf_0", {c.least, c.most}}, {"water", {c.least, c.most}}}}, pictures);
        EXPECT_EQ(sizes[0].flat.count("leaf_0") == 1, c.flat);
        EXPECT_EQ(sizes[0].half.count("leaf_0") == 1, c.half);
        // A tiling picture has a page without mipmaps anyway.
        EXPECT_EQ(sizes[0].flat.count("water") + sizes[0].half.count("water"), 0u);
    }
}

// What the phone's first pack carries of the title: what its first frames show, not what only its boards show.
TEST(pictureSizes, theTitleShowsFirstItsArtAndStartPadButNoBoardsPicture) {
    engine::AssetManifest pictures = engine::AssetManifest::load(FROG_ASSET_DIR, FROG_CONTENT_DIR);
    ASSERT_TRUE(pictures.ok()) << pictures.error();
    auto first = scales::shownFirst(pictures, FROG_ASSET_DIR, 0, 120);
    for (const char* shown : {"title_bg", "title_logo", "btn_start"}) EXPECT_TRUE(first.count(shown)) << shown;
    for (const char* later : {"medal_0", "rank_title_week", "load_panel"}) EXPECT_FALSE(first.count(later)) << later;
}
