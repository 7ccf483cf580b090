// The folded ground is cut where its repeating pictures start over: the pieces cover the item exactly,
// and each reads, at every point, what wrapping at that point would have read.
#include "engine/platform/gles2/seam_cut.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec2;
using engine::Vec3;

// A 4x2 world quad along x and y, its picture's coordinates running from uv0 by uvSize.
engine::PlannedItem ground(Vec2 uv0, Vec2 uvSize, bool wrap) {
    engine::PlannedItem it;
    it.kind = engine::PlannedItem::Kind::Ground;
    const Vec3 c[4] = {{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}, {-2, 1, 0}};
    std::copy(c, c + 4, it.corners);
    float uv[8] = {uv0.x, uv0.y, uv0.x + uvSize.x, uv0.y, uv0.x + uvSize.x, uv0.y + uvSize.y, uv0.x, uv0.y + uvSize.y};
    std::copy(uv, uv + 8, it.uv);
    it.wrap = wrap;
    return it;
}

// A layer over a 6x4 area; mirrored turns it around the vertical axis, as the pond's water is.
engine::Overlay layer(Vec2 uvSize, bool wrap, bool mirrored) {
    engine::Overlay o;
    o.origin = mirrored ? Vec3{3, -2, 0} : Vec3{-3, -2, 0};
    o.right = mirrored ? Vec3{-6, 0, 0} : Vec3{6, 0, 0};
    o.up = {0, 4, 0};
    o.uv0 = {0.3f, -0.2f};
    o.uvSize = uvSize;
    o.wrap = wrap;
    return o;
}

float wrapped(float v, bool wrap) { return wrap ? v - std::floor(v) : v; }

// Bilinear inside a piece, at fractions (a, b) of its edges.
float inside(const float uv[8], int axis, float a, float b) {
    float bottom = uv[axis] + (uv[2 + axis] - uv[axis]) * a, top = uv[6 + axis] + (uv[4 + axis] - uv[6 + axis]) * a;
    return bottom + (top - bottom) * b;
}

}  // namespace

TEST(seamCut, piecesCoverTheItemAndReadWhatWrappingWould) {
    struct Case {
        const char* what;
        Vec2 uvSize;
        bool wrap;
        Vec2 layerSize;
        bool layerWrap, mirrored;
        size_t pieces;
    };
    for (const Case& c : {Case{"nothing repeats", {1, 1}, false, {0.5f, 0.5f}, false, false, 1},
                          Case{"the ground repeats", {2.5f, 1}, true, {1, 1}, false, false, 3},
                          Case{"the layer repeats", {1, 1}, false, {2.77f, 4}, true, false, 3 * 3},
                          Case{"a mirrored layer", {1, 1}, false, {2.77f, 4}, true, true, 3 * 3},
                          Case{"both repeat", {2.5f, 1.5f}, true, {2.77f, 4}, true, false, 5 * 4}}) {
        SCOPED_TRACE(c.what);
        engine::PlannedItem it = ground({0.25f, 0}, c.uvSize, c.wrap);
        engine::Overlay o = layer(c.layerSize, c.layerWrap, c.mirrored);
        ASSERT_TRUE(engine::foldable(it, o));
        std::vector<engine::GroundPiece> pieces;
        engine::cutAtSeams(it, o, pieces);
        EXPECT_EQ(pieces.size(), c.pieces);
        float area = 0;
        for (const auto& p : pieces) {
            Vec3 s = p.corners[1] - p.corners[0], t = p.corners[3] - p.corners[0];
            area += std::fabs(s.x * t.y - s.y * t.x);
            for (float a : {0.0f, 0.3f, 1.0f})
                for (float b : {0.0f, 0.6f, 1.0f}) {
                    // The same point of the whole item, and what it reads there when wrapped.
                    Vec3 at = p.corners[0] + s * a + t * b;
                    float fu = (at.x + 2) / 4, fv = (at.y + 1) / 2;
                    Vec2 l = o.uvAt(at);
                    float u = inside(p.uv, 0, a, b), v = inside(p.uv, 1, a, b);
                    float lu = inside(p.layerUv, 0, a, b), lv = inside(p.layerUv, 1, a, b);
                    // On a seam either side's copy is right: 0 and 1 read the same texel row.
                    auto same = [](float got, float want) {
                        return std::fabs(got - want) < 1e-4f || std::fabs(std::fabs(got - want) - 1) < 1e-4f;
                    };
                    EXPECT_TRUE(same(u, wrapped(0.25f + fu * c.uvSize.x, c.wrap))) << u;
                    EXPECT_TRUE(same(v, wrapped(fv * c.uvSize.y, c.wrap))) << v;
                    EXPECT_TRUE(same(lu, wrapped(l.x, c.layerWrap))) << lu;
                    EXPECT_TRUE(same(lv, wrapped(l.y, c.layerWrap))) << lv;
                    auto within = [](float x) { return x >= -1e-4f && x <= 1 + 1e-4f; };
                    EXPECT_TRUE(!c.wrap || (within(u) && within(v)));
                    EXPECT_TRUE(!c.layerWrap || (within(lu) && within(lv)));
                }
        }
        EXPECT_NEAR(area, 8, 1e-3);
    }
}

TEST(seamCut, aPictureRepeatedPastCountingIsNotFolded) {
    // Scene files come from outside: a scale of millions must not become millions of pieces.
    EXPECT_FALSE(engine::foldable(ground({0, 0}, {1e6f, 1}, true), layer({1, 1}, true, false)));
    EXPECT_FALSE(engine::foldable(ground({0, 0}, {1, 1}, false), layer({1, 3e7f}, true, false)));
    EXPECT_FALSE(engine::foldable(ground({0, 0}, {1, 1}, false), layer({NAN, 1}, true, false)));
    EXPECT_FALSE(engine::foldable(ground({0, 0}, {1e38f, 1}, true), layer({1, 1}, false, false)));
    EXPECT_TRUE(engine::foldable(ground({0, 0}, {1e6f, 1}, false), layer({1, 1}, false, false)));
    // Past 2^24, where adding one to a float changes nothing, the cutting still ends.
    std::vector<engine::GroundPiece> pieces;
    engine::cutAtSeams(ground({16777216.0f, 0}, {4, 1}, true), layer({1, 1}, false, false), pieces);
    EXPECT_LE(pieces.size(), size_t(engine::kMaxFoldedCopies + 2));
}
