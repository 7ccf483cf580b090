#include "engine/platform/stb_text/stb_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include "tests/support/temp_dir.h"

namespace {
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Box bounds(const std::vector<engine::GlyphQuad>& g) {
    Box b;
    for (const auto& q : g) {
        b.x0 = std::min(b.x0, q.x0);
        b.y0 = std::min(b.y0, q.y0);
        b.x1 = std::max(b.x1, q.x1);
        b.y1 = std::max(b.y1, q.y1);
    }
    return b;
}
}  // namespace

TEST(StbText, placesLinesByAlignmentAndAnchor) {
    engine::StbText text;
    ASSERT_TRUE(text.ok()) << text.error();
    struct Case {
        engine::TextAlign align;
        bool top;
    };
    for (auto [align, top] : std::initializer_list<Case>{{engine::TextAlign::Left, false},
                                                         {engine::TextAlign::Center, false},
                                                         {engine::TextAlign::Right, true}}) {
        SCOPED_TRACE(static_cast<int>(align));
        std::vector<engine::GlyphQuad> g;
        text.layout("Frog\nPond", {2, align, 1.5f, top, false}, g);
        ASSERT_EQ(g.size(), 8u);
        Box b = bounds(g);
        float width = text.measure("Frog\nPond", 2, false);
        // Glyph boxes carry the distance-field border, so edges are compared loosely.
        float slack = 0.5f;
        float anchorX = align == engine::TextAlign::Left     ? b.x0
                        : align == engine::TextAlign::Center ? (b.x0 + b.x1) * 0.5f
                                                             : b.x1;
        EXPECT_NEAR(anchorX, 0, slack);
        EXPECT_NEAR(b.x1 - b.x0, width, 2 * slack);
        // Two lines of height 2, baselines 3 apart: 5 high in all.
        EXPECT_NEAR(top ? b.y1 : (b.y0 + b.y1) * 0.5f, 0, slack);
        EXPECT_NEAR(b.y1 - b.y0, 5, 2 * slack);
        // The second line is below the first.
        EXPECT_LT(g[4].y1, g[0].y1);
    }
}

TEST(StbText, drawsHangulFromTheFallbackFontAndGrowsTheAtlas) {
    engine::StbText text({"", 48, 128, 4096});
    ASSERT_TRUE(text.ok());
    ASSERT_TRUE(text.error().empty()) << text.error();
    std::vector<engine::GlyphQuad> latin, hangul;
    text.layout("Frog", {1}, latin);
    text.layout("개구리 연못", {1}, hangul);
    ASSERT_EQ(hangul.size(), 5u);
    // Distinct glyphs for distinct syllables, not the font's missing-glyph box three times.
    EXPECT_NE(hangul[0].ax + hangul[0].ay * 10000, hangul[1].ax + hangul[1].ay * 10000);
    EXPECT_GT(text.measure("개구리 연못", 1, false), 2.0f);
    // A 128 pixel atlas holds only a few 48 pixel glyphs; the earlier ones keep their places.
    EXPECT_GT(text.atlasSize(), 128);
    std::vector<engine::GlyphQuad> again;
    text.layout("Frog", {1}, again);
    ASSERT_EQ(again.size(), latin.size());
    for (size_t i = 0; i < latin.size(); ++i) EXPECT_EQ(again[i].ax, latin[i].ax);
}

// A screen's texts prepared at once must leave the atlas exactly as drawing them one by one does, with the
// atlas growing on the way and a glyph already there in between.
TEST(StbText, preparedTextsFillTheAtlasAsLayoutsOneByOneDo) {
    const std::vector<engine::StbText::Request> screen = {{"Best 0123456789", false},
                                                          {"PLAY\nRanking", true},
                                                          {"Frog Pond", false},
                                                          {"개구리 jumps!", true}};
    engine::StbText prepared({"", 48, 128, 4096}), oneByOne({"", 48, 128, 4096});
    ASSERT_TRUE(prepared.ok()) << prepared.error();
    std::vector<engine::GlyphQuad> ignored;
    prepared.layout("o", {1}, ignored);
    oneByOne.layout("o", {1}, ignored);
    prepared.prepare(screen);
    uint64_t version = prepared.atlasVersion();
    for (const auto& r : screen) {
        SCOPED_TRACE(std::string(r.text));
        std::vector<engine::GlyphQuad> a, b;
        prepared.layout(r.text, {1, engine::TextAlign::Left, 1, false, r.bold}, a);
        oneByOne.layout(r.text, {1, engine::TextAlign::Left, 1, false, r.bold}, b);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].ax, b[i].ax);
            EXPECT_EQ(a[i].ay, b[i].ay);
            EXPECT_EQ(a[i].x0, b[i].x0);
        }
    }
    // Nothing was left for the layouts to add.
    EXPECT_EQ(prepared.atlasVersion(), version);
    EXPECT_GT(prepared.atlasSize(), 128);
    EXPECT_EQ(prepared.atlasSize(), oneByOne.atlasSize());
    EXPECT_TRUE(prepared.atlasPixels() == oneByOne.atlasPixels());
}

namespace {

// One name in each script a player may type.
struct Name {
    const char* script;
    const char* text;
};
constexpr Name kNames[] = {
    {"Latin", "Ann Lee"},    {"Latin with accents", "Zoë Ćosić Łukasz"},
    {"Greek", "Σοφία"},      {"Cyrillic", "Привет"},
    {"Hebrew", "שלום"},      {"Arabic", "محمد علي"},
    {"Hangul", "김민준"},    {"Han", "李小龍"},
    {"Kana", "さくら カナ"}, {"Thai", "สมชาย"},
    {"Devanagari", "अनिल"},  {"emoji", "🐸🎉 ☀️"},
};

// The atlas place of each glyph, left to right.
std::vector<std::pair<float, float>> places(engine::StbText& text, const char* s) {
    std::vector<engine::GlyphQuad> g;
    text.layout(s, {1, engine::TextAlign::Left}, g);
    std::sort(g.begin(), g.end(), [](const auto& a, const auto& b) { return a.x0 < b.x0; });
    std::vector<std::pair<float, float>> out;
    for (const auto& q : g) out.emplace_back(q.ax, q.ay);
    return out;
}

// A font folder of the build's Latin pieces and list alone; the test hands in the rest.
struct LatinOnly : ::testing::Test {
    frogtest::TempDir folder{"frog-fonts"};
    std::filesystem::path dir = folder.path();
    std::string pieces;
    void SetUp() override {
        pieces = engine::StbText().fontDir();
        for (const char* f : {"pieces.txt", "latin-r.ttf", "latin-b.ttf"})
            std::filesystem::copy_file(pieces + "/" + f, dir / f);
    }
};

}  // namespace

TEST(StbText, drawsANameInEveryScriptWithNoBoxAndNothingEmpty) {
    engine::StbText text;
    ASSERT_TRUE(text.ok()) << text.error();
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.script);
        engine::TextCheck c = text.check(n.text, false);
        EXPECT_GT(c.letters, 1);
        EXPECT_EQ(c.boxes, 0);
        EXPECT_EQ(c.drawn, c.letters);
        EXPECT_GT(text.measure(n.text, 1, false), 0.5f);
    }
    // A letter no font has is a box that shows, never nothing.
    engine::TextCheck tibetan = text.check("\u0F40", false);
    EXPECT_EQ(tibetan.boxes, 1);
    EXPECT_EQ(places(text, "\u0F40").size(), 1u);
}

TEST(StbText, readsRightToLeftJoinsArabicAndPutsTheShortIFirst) {
    engine::StbText text;
    ASSERT_TRUE(text.ok()) << text.error();
    auto one = [&](const char* s) { return places(text, s).at(0); };
    // Hebrew alef then bet: bet is drawn left of alef.
    EXPECT_EQ(places(text, "אב"), (std::vector{one("ב"), one("א")}));
    // Two behs join: the final form on the left, the initial form on the right; Latin and numbers keep
    // their own order inside.
    EXPECT_EQ(places(text, "بب"), (std::vector{one("\uFE90"), one("\uFE91")}));
    EXPECT_EQ(places(text, "Ab 12"), (std::vector{one("A"), one("b"), one("1"), one("2")}));
    EXPECT_EQ(places(text, "א 12"), (std::vector{one("1"), one("2"), one("א")}));
    // Devanagari ki: the vowel sign before its consonant.
    EXPECT_EQ(places(text, "कि"), (std::vector{one("ि"), one("क")}));
}

TEST_F(LatinOnly, aTextWaitsForItsPieceThenDrawsItOrShowsBoxesWhenItCannotBeHad) {
    for (bool arrives : {true, false}) {
        SCOPED_TRACE(arrives);
        std::filesystem::remove(dir / "greekcyr-r.ttf");
        std::vector<std::string> asked;
        auto fetch = [&](const std::string& file) {
            asked.push_back(file);
            if (asked.size() < 3) return engine::PieceFetch::OnItsWay;
            if (!arrives) return engine::PieceFetch::CannotBeHad;
            std::filesystem::copy_file(pieces + "/" + file, dir / file, std::filesystem::copy_options::skip_existing);
            return engine::PieceFetch::In;
        };
        engine::StbText text({dir.string()}, fetch);
        ASSERT_TRUE(text.ok()) << text.error();
        ASSERT_EQ(text.fontDir(), dir.string());
        EXPECT_TRUE(text.ready("Frog 07"));
        EXPECT_TRUE(asked.empty());
        EXPECT_FALSE(text.ready("Привет"));
        EXPECT_FALSE(text.ready("Привет"));
        EXPECT_TRUE(text.ready("Привет"));
        EXPECT_EQ(asked, (std::vector<std::string>(3, "greekcyr-r.ttf")));
        engine::TextCheck c = text.check("Привет", false);
        EXPECT_EQ(c.boxes, arrives ? 0 : 6);
        EXPECT_EQ(c.drawn, arrives ? 6 : 0);
    }
}
