// Texture pages hold each scene's pictures premultiplied where the list says, inside a border copied from
// the right edge, and their mipmap levels are the pictures' own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "atlas.h"
#include "engine/core/pictures/page_texels.h"
#include "manifest.h"
#include "scene_pictures.h"
#include "tests/support/temp_dir.h"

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

TEST(pages, aCanvasOfThePicturesWhereTheListPlacesThemFinishesIntoTheSamePage) {
    // What the browser lays: straight pictures drawn upright in their places, nothing else.
    std::vector<assets::ShippedPicture> pictures{picture("sprite", 16, 16, false), picture("tile", 8, 8, true)};
    assets::PageSet set = assets::packPages(pictures, {{{"sprite", 0}, {"tile", 0}}});
    for (size_t index = 0; index < set.pages.size(); ++index) {
        const assets::Page& page = set.pages[index];
        std::vector<uint8_t> canvas(page.levels[0].size(), 0);
        std::vector<engine::pictures::PageCell> cells;
        for (const assets::Placement& at : set.scenes[0]) {
            if (at.page != int(index)) continue;
            const assets::ShippedPicture& p = at.name == "sprite" ? pictures[0] : pictures[1];
            for (int y = 0; y < p.height; ++y)
                std::copy_n(&p.rgba[size_t(y) * p.width * 4], size_t(p.width) * 4,
                            &canvas[(size_t(page.height - at.y - p.height + y) * page.width + at.x) * 4]);
            cells.push_back({at.x, at.y, at.w, at.h, at.border, at.repeat});
        }
        SCOPED_TRACE(page.file);
        ASSERT_FALSE(cells.empty());
        engine::pictures::finishCanvas(canvas.data(), page.width, page.height, cells);
        EXPECT_TRUE(canvas == page.levels[0]);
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

TEST(pages, keepAPictureNeverDrawnSmallerWithoutMipmapsAndOneAlwaysDrawnSmallerAtItsFirstLevel) {
    std::vector<assets::ShippedPicture> pictures{picture("big", 64, 64, false), picture("small", 16, 16, false),
                                                 picture("far", 32, 32, false)};
    assets::ScenePictures named{{"big", 0}, {"small", 0}, {"far", 0}};
    assets::PageSet whole = assets::packPages(pictures, {named});
    assets::PageSet sized = assets::packPages(pictures, {named}, {{{"big"}, {"far"}}});
    auto find = [](const assets::PageSet& set, const std::string& name) {
        for (const assets::Placement& at : set.scenes[0])
            if (at.name == name) return at;
        ADD_FAILURE() << name;
        return assets::Placement{};
    };
    assets::Placement big = find(sized, "big"), small = find(sized, "small"), far = find(sized, "far");
    EXPECT_EQ(sized.pages[size_t(big.page)].levels.size(), 1u);
    EXPECT_GT(sized.pages[size_t(small.page)].levels.size(), 1u);
    // Half size, and texel for texel what the whole picture's first mipmap level was.
    assets::Placement farWhole = find(whole, "far");
    ASSERT_EQ(far.w, 16);
    ASSERT_EQ(far.h, 16);
    ASSERT_GT(sized.pages[size_t(far.page)].levels.size(), 1u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(onPage(sized, far, x, y)[c], onPage(whole, farWhole, x, y, 1)[c]) << x << "," << y;
    // Only because it takes less texture memory than the pages without the list.
    auto bytes = [](const assets::PageSet& set) {
        size_t total = 0;
        for (const assets::Page& p : set.pages)
            for (const auto& level : p.levels) total += level.size();
        return total;
    };
    EXPECT_LT(bytes(sized), bytes(whole));
}

TEST(pages, readTheSizeListLeavingOutWhatIsNotAList) {
    frogtest::TempDir folder("frog-sizes");
    std::filesystem::path dir = folder.path();
    struct Case {
        const char* what;
        const char* json;
        size_t scenes, flatInFirst;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a list", R"({"scenes": [{"flat": ["a", "b"], "half": ["c"]}, {}]})", 2, 2},
             {"not JSON", R"({"scenes": [)", 0, 0},
             {"scenes not a list", R"({"scenes": 5})", 0, 0},
             {"names that are not text", R"({"scenes": [{"flat": [1, "a", null], "half": "c"}]})", 1, 1},
         }) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "picture_sizes.json") << c.json;
        auto sizes = assets::pictureSizes(dir.string());
        ASSERT_EQ(sizes.size(), c.scenes);
        if (c.scenes) { EXPECT_EQ(sizes[0].flat.size(), c.flatInFirst); }
    }
    EXPECT_TRUE(assets::pictureSizes("/no/such/folder").empty());
}
