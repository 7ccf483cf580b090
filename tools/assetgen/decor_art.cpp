// Decorations around the pond: a rock with reeds and a cluster of lotus flowers.
#include "noise.h"
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

void paintReed(Canvas& c, Vec2 base, Vec2 tip, float width, Color tone) {
    // Both control points sit at half height but at 0.8 of the sideways lean: for a tip 40 to the
    // right, 32 instead of 20. The blade therefore leans out early and straightens towards its
    // tip, where 15% of the width is left.
    Vec2 mid = lerp(base, tip, 0.5f) + Vec2{(tip.x - base.x) * 0.3f, 0};
    Shape blade = bezier(base, mid, mid, tip, width, width * 0.15f);
    c.fill(inflate(blade, 2), palette::leafDeep);
    c.fill(blade, linear(base - Vec2{width, 0}, base + Vec2{width, 0}, lighter(tone, 0.35f), darker(tone, 0.25f)));
}

}  // namespace

void drawRockWithReeds(Canvas& c) {
    float s = c.width() / 256.0f;
    Vec2 o{128 * s, 176 * s};
    // The fixed seed gives the same reeds on every run. The numbers are drawn in order, tip x, tip
    // y, then width, so one more draw anywhere changes each reed after it, the front ones
    // included.
    Random rnd(13);
    // Reeds behind the rock.
    for (int i = 0; i < 7; ++i) {
        float x = (70 + i * 20) * s;
        Vec2 tip{x + rnd.range(-40, 40) * s, rnd.range(14, 60) * s};
        paintReed(c, {x, 170 * s}, tip, rnd.range(5, 8) * s, i % 2 ? palette::leaf : hex(0x7fbf3a));
    }
    // Two cattails.
    for (Vec2 top : {Vec2{100 * s, 40 * s}, Vec2{160 * s, 56 * s}}) {
        // The stalk starts 20 units below `top`, inside the head that spans 8 to 34, so the head
        // painted later hides the join.
        c.fill(inflate(capsule(top + Vec2{0, 20 * s}, {top.x - 4 * s, 170 * s}, 2 * s), 1.5f), palette::leafDeep);
        c.fill(capsule(top + Vec2{0, 20 * s}, {top.x - 4 * s, 170 * s}, 2 * s), palette::leafDark);
        Shape head = capsule(top + Vec2{0, 8 * s}, top + Vec2{0, 34 * s}, 7 * s);
        c.fill(inflate(head, 2), hex(0x3a1f10));
        c.fill(head, linear(top - Vec2{7 * s, 0}, top + Vec2{7 * s, 0}, hex(0xb87a48), hex(0x6a3a1c)));
        c.fill(capsule(top, top + Vec2{0, 8 * s}, 1.2f * s), hex(0x6a3a1c));
    }
    Shape rock = inflate(polygon({o + Vec2{-86 * s, 40 * s}, o + Vec2{-78 * s, -20 * s}, o + Vec2{-40 * s, -54 * s},
                                  o + Vec2{20 * s, -58 * s}, o + Vec2{70 * s, -30 * s}, o + Vec2{88 * s, 30 * s},
                                  o + Vec2{50 * s, 58 * s}, o + Vec2{-50 * s, 58 * s}}),
                         12 * s);
    // Painted after the reeds, so the shadow falls on them; the rock then covers their feet at
    // 170.
    c.shadow(rock, {6 * s, 10 * s}, 10 * s, withAlpha(palette::pondDeep, 0.45f));
    c.fill(inflate(rock, 3 * s), hex(0x2f3a44));
    c.fill(rock, [=](Vec2 p, float d) {
        float n = tileFbm({p.x / (40 * s), p.y / (40 * s)}, 64, 4, 19);
        Color col = mix(hex(0x6f8494), hex(0xa9bccb), smoothstep(0.3f, 0.7f, n));
        // Light comes from the upper left: 0.55 at `o`, and 0.55 + 60 / 120, clamped to 1, at 60
        // units above it.
        float light = clamp01(0.55f - (p.y - o.y) / (120 * s) - (p.x - o.x) / (300 * s));
        col = mix(darker(col, 0.35f), lighter(col, 0.2f), light);
        // `d` is negative inside, so the darkening starts 14 units in from the edge and reaches
        // 0.6 of a 0.4 darkening, about 24%, on the edge itself.
        return mix(col, darker(col, 0.4f), smoothstep(-14 * s, 0.0f, d) * 0.6f);
    });
    // Intersecting with the rock keeps the highlight from spilling far over the outline, while the
    // wide softness hides the ellipse's own edge.
    c.fill(intersect(ellipse(o + Vec2{-24 * s, -30 * s}, 40 * s, 16 * s), rock), withAlpha(white, 0.3f), 8 * s);
    // Moss on top.
    c.fill(intersect(ellipse(o + Vec2{10 * s, -50 * s}, 46 * s, 16 * s), rock), withAlpha(palette::leaf, 0.8f), 5 * s);
    // A few reeds in front.
    for (int i = 0; i < 3; ++i) {
        float x = (60 + i * 60) * s;
        paintReed(c, {x, 236 * s}, {x + rnd.range(-20, 20) * s, 180 * s}, 5 * s, palette::leafLight);
    }
}

void drawLotusCluster(Canvas& c) {
    float s = c.width() / 256.0f;
    paintLotusLeaf(c, {86 * s, 160 * s}, 64 * s, 0.4f, palette::leaf, 23);
    paintLotusLeaf(c, {178 * s, 176 * s}, 56 * s, 2.6f, hex(0x86c43e), 29);
    paintLotusLeaf(c, {150 * s, 80 * s}, 46 * s, -1.4f, hex(0x4fa83a), 31);
    // The flowers go on after the three leaves, each over one of the larger two, so leaves added
    // later would cover them.
    paintLotusFlower(c, {96 * s, 146 * s}, 40 * s, 0.2f);
    paintLotusFlower(c, {176 * s, 164 * s}, 30 * s, 0.7f);
    // A closed bud on the small leaf.
    Vec2 bud{150 * s, 76 * s};
    Shape b = polygon({bud + Vec2{0, -22 * s}, bud + Vec2{14 * s, 0}, bud + Vec2{8 * s, 12 * s},
                       bud + Vec2{-8 * s, 12 * s}, bud + Vec2{-14 * s, 0}});
    // Growing by 3 units rounds the bud's corners; the shadow, rim and fill below use this grown
    // shape.
    b = inflate(b, 3 * s);
    c.shadow(b, {3 * s, 5 * s}, 4 * s, withAlpha(palette::pondDeep, 0.4f));
    c.fill(inflate(b, 2 * s), hex(0xb0406a));
    c.fill(b, linear({0, bud.y - 24 * s}, {0, bud.y + 14 * s}, palette::pink, palette::pinkLight));
    c.fill(capsule(bud + Vec2{0, -18 * s}, bud + Vec2{0, 10 * s}, 1.2f * s), withAlpha(white, 0.5f));
}

}  // namespace art
