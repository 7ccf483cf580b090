// Texture pages hold each scene's pictures premultiplied where the list says, inside a border copied from
// the right edge, and their mipmap levels are the pictures' own.
#include <gtest/gtest.h>

#include <set>

#include "atlas.h"
#include "manifest.h"
#include "scene_pictures.h"

namespace {

// A w x h picture whose every texel differs, half transparent on the right.
assets::ShippedPicture picture(std::string name, int w, int h, bool repeat) {
    assets::ShippedPicture p{std::move(name), w, h, repeat, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* t = &p.rgba[(size_t(y) * w + x) * 4];
            t[0] = uint8_t(x * 16), t[1] = uint8_t(y * 16), t[2] = 200, t[3] = x < w / 2 ? 255 : 128;
        }
    return p;
}

// Texel (x, y) of the picture, counted from its top-left, as the page holds it (bottom row first).
const uint8_t* onPage(const assets::PageSet& set, const assets::Placement& at, int x, int y, int level = 0) {
    const assets::Page& page = set.pages[size_t(at.page)];
    int w = std::max(1, page.width >> level);
    int px = (at.x >> level) + x, py = (at.y >> level) + (at.h >> level) - 1 - y;
    return &page.levels[size_t(level)][(size_t(py) * w + px) * 4];
}

}  // namespace

TEST(pages, holdEachScenesPicturesPremultipliedInsideTheirBorders) {
    std::vector<assets::ShippedPicture> pictures{picture("sprite", 16, 16, false), picture("tile", 8, 8, true),
                                                 picture("other", 16, 16, false)};
    // Scene 0 names the sprite and the tile; scene 1 only the sprite; nobody the other.
    assets::PageSet set = assets::packPages(pictures, {{{"sprite", 0}, {"tile", 0}}, {{"sprite", 0}}});
    ASSERT_EQ(set.scenes.size(), 2u);
    ASSERT_EQ(set.scenes[0].size(), 2u);
    ASSERT_EQ(set.scenes[1].size(), 1u);
    for (const auto& scene : set.scenes)
        for (const assets::Placement& at : scene) {
            SCOPED_TRACE(at.name);
            EXPECT_NE(at.name, "other");
            const assets::ShippedPicture& p = at.name == "sprite" ? pictures[0] : pictures[1];
            const assets::Page& page = set.pages[size_t(at.page)];
            // A tiling picture has a page without mipmaps, any other a page with them.
            EXPECT_EQ(page.levels.size() > 1, !p.repeat);
            EXPECT_EQ(at.w, p.width);
            for (int y = -1; y <= p.height; ++y)
                for (int x = -1; x <= p.width; ++x) {
                    // Past an edge: the picture's opposite edge when it repeats, else the edge itself.
                    int sx = p.repeat ? (x + p.width) % p.width : std::clamp(x, 0, p.width - 1);
                    int sy = p.repeat ? (y + p.height) % p.height : std::clamp(y, 0, p.height - 1);
                    const uint8_t* want = &p.rgba[(size_t(sy) * p.width + sx) * 4];
                    const uint8_t* got = onPage(set, at, x, y);
                    ASSERT_EQ(got[3], want[3]) << x << "," << y;
                    ASSERT_EQ(got[0], (want[0] * want[3] + 127) / 255) << x << "," << y;
                }
            if (page.levels.size() > 1) {
                // Level 1 of the page is the picture halved: each texel the mean of the 2x2 above it.
                const uint8_t* a = onPage(set, at, 2, 2);
                const uint8_t* b = onPage(set, at, 3, 2);
                const uint8_t* c = onPage(set, at, 2, 3);
                const uint8_t* d = onPage(set, at, 3, 3);
                EXPECT_EQ(onPage(set, at, 1, 1, 1)[0], (a[0] + b[0] + c[0] + d[0] + 2) / 4);
            }
        }
}

TEST(pages, encodeTheGameReadsAHeaderThenEveryLevel) {
    assets::Page page{
        "p.pma", 4, 2, true, {std::vector<uint8_t>(32, 1), std::vector<uint8_t>(8, 2), std::vector<uint8_t>(4, 3)}};
    std::vector<uint8_t> bytes = assets::encodePage(page);
    ASSERT_EQ(bytes.size(), 20u + 32 + 8 + 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "FPMA");
    EXPECT_EQ(bytes[8], 4);   // width
    EXPECT_EQ(bytes[12], 2);  // height
    EXPECT_EQ(bytes[16], 3);  // levels
    EXPECT_EQ(bytes.back(), 3);
}

TEST(pages, scenesNameTheirPicturesInTheirOwnFilesAndTheFilesTheyInclude) {
    std::set<std::string> known;
    for (const assets::Picture& p : assets::pictures()) known.insert(p.name);
    auto byScene = assets::picturesByScene(FROG_CONTENT_DIR, known);
    ASSERT_GE(byScene.size(), 2u);
    // The leaves come from the round's own field file, the medals from its end panels (a later file),
    // the logo only from the title.
    EXPECT_EQ(byScene[1].count("leaf_0"), 1u);
    ASSERT_EQ(byScene[1].count("medal_3"), 1u);
    EXPECT_GT(byScene[1].at("medal_3"), byScene[1].at("leaf_0"));
    EXPECT_EQ(byScene[0].count("title_logo"), 1u);
    EXPECT_EQ(byScene[1].count("title_logo"), 0u);
    EXPECT_TRUE(assets::picturesByScene("/no/such/folder", known).empty());
}
