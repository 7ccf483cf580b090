// Medals for the ranking board, from a plain bronze to a crowned rainbow one.
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

// Three tones of one metal, light to dark. A plain rim runs from `light` at the top to `dark` at
// the bottom, and the face is built around `base`.
struct Metal {
    Color light, base, dark;
};

const Metal bronze{hex(0xf3c08a), hex(0xcd7f32), hex(0x7a4418)};
const Metal silver{hex(0xffffff), hex(0xc4ccd6), hex(0x6c7684)};
const Metal gold{hex(0xfff4b0), hex(0xffc637), hex(0xa8700c)};
const Metal platinum{hex(0xffffff), hex(0xdbe9f7), hex(0x7f93b0)};

enum class Emblem { star, twoStars, threeStars, gem, lotus, bigStar };

// `ribbonA` colours the straps and `ribbonB` the stripe down their middle. `gem` is read only when
// the emblem is Emblem::gem, so the other rows leave it as {}. lookFor fills the five flags by
// position, so reordering them here changes what every row means.
struct MedalLook {
    Metal metal;
    Color ribbonA, ribbonB;
    Emblem emblem;
    Color gem;
    bool scalloped, laurel, rainbow, rays, crown;
};

MedalLook lookFor(int level) {
    const Color blue = hex(0x3f8fe0), red = palette::red, green = palette::leaf, violet = palette::violet;
    const Color emerald = hex(0x2fd07a), sapphire = hex(0x3a7dff), ruby = hex(0xff3a5c), amethyst = hex(0xb86bff);
    // Levels outside 0 to 12 take the nearest end: -3 gets the row for 0, and 20 becomes 12, which
    // `default` serves.
    switch (std::clamp(level, 0, 12)) {
        case 0: return {bronze, red, hex(0xffffff), Emblem::star, {}, false, false, false, false, false};
        case 1: return {silver, blue, hex(0xffffff), Emblem::star, {}, false, false, false, false, false};
        case 2: return {gold, red, palette::sun, Emblem::star, {}, false, false, false, false, false};
        case 3: return {gold, blue, palette::sun, Emblem::threeStars, {}, true, false, false, false, false};
        case 4: return {gold, green, palette::sun, Emblem::gem, emerald, true, false, false, false, false};
        case 5: return {gold, blue, hex(0xffffff), Emblem::gem, sapphire, true, true, false, false, false};
        case 6: return {gold, red, palette::sun, Emblem::gem, ruby, true, true, false, false, false};
        case 7: return {platinum, violet, hex(0xffffff), Emblem::lotus, {}, true, true, false, false, false};
        case 8: return {platinum, blue, palette::sun, Emblem::bigStar, {}, true, true, false, true, false};
        case 9: return {platinum, violet, palette::pink, Emblem::gem, amethyst, true, true, false, true, false};
        case 10: return {gold, red, palette::sun, Emblem::bigStar, {}, true, true, true, true, false};
        case 11: return {platinum, violet, palette::sky, Emblem::gem, sapphire, true, true, true, true, false};
        default: return {gold, red, palette::sun, Emblem::gem, ruby, true, true, true, true, true};
    }
}

// Layers a cut stone from the outside in: dark outline, lit octagon, paler table, facet lines, one
// bright facet and a twinkle. The outline is a fixed 2 wide, whatever `r` is.
void paintGem(Canvas& c, Vec2 o, float r, Color tone) {
    std::vector<Vec2> outer;
    // Starting at pi/8 puts the corners at 22.5, 67.5, 112.5 degrees and so on, so the octagon has
    // flat sides at top and bottom. The table reuses these angles, which lets corner i of one join
    // corner i of the other as a facet line.
    for (int i = 0; i < 8; ++i) outer.push_back(polar(o, r, pi / 8 + i * pi / 4));
    Shape g = polygon(outer);
    c.fill(inflate(g, 2), darker(tone, 0.6f));
    c.fill(g, radial(o + Vec2{-r * 0.3f, -r * 0.3f}, r * 1.5f, lighter(tone, 0.6f), darker(tone, 0.3f)));
    std::vector<Vec2> table;
    for (int i = 0; i < 8; ++i) table.push_back(polar(o, r * 0.55f, pi / 8 + i * pi / 4));
    c.fill(polygon(table), withAlpha(lighter(tone, 0.4f), 0.8f));
    for (int i = 0; i < 8; ++i) c.fill(capsule(table[size_t(i)], outer[size_t(i)], 0.6f), withAlpha(white, 0.35f));
    c.fill(polygon({table[4], table[5], o}), withAlpha(white, 0.5f));
    paintTwinkle(c, o + Vec2{-r * 0.35f, -r * 0.4f}, r * 0.45f, white);
}

void paintLaurel(Canvas& c, Vec2 o, float r) {
    for (float side : {-1.0f, 1.0f}) {
        for (int i = 0; i < 6; ++i) {
            // Leaves sit 0.5 to 2.15 radians either side of pi/2, which leaves a gap of 1 radian
            // between the branches there and one of about 2 radians opposite.
            float a = pi / 2 + side * (0.5f + i * 0.33f);
            Vec2 p = polar(o, r, a);
            float leafAngle = a + side * 1.2f;
            Shape leaf = rotated(ellipse(p, r * 0.2f, r * 0.08f), p, leafAngle);
            c.fill(inflate(leaf, 1.5f), palette::leafDeep);
            c.fill(leaf, linear(p - Vec2{0, r * 0.1f}, p + Vec2{0, r * 0.1f}, palette::leafLight, palette::leaf));
        }
    }
}

}  // namespace

// Paints back to front on a layout 128 units wide, scaled by `s`: at a width of 256, s is 2 and
// the disc radius 72. The order matters, since later layers hide the ends of earlier ones. The
// twinkles test the level as passed in, not the clamped one.
void drawMedal(Canvas& c, int level) {
    float s = c.width() / 128.0f;
    MedalLook look = lookFor(level);
    Vec2 o{64 * s, 74 * s};
    float r = 36 * s;
    if (look.rays) {
        for (int i = 0; i < 12; ++i) {
            float a = i * pi / 6;
            c.fill(polygon({o, polar(o, 62 * s, a - 0.12f), polar(o, 62 * s, a + 0.12f)}),
                   radial(o, 62 * s, withAlpha(palette::sunLight, 0.7f), withAlpha(palette::sunLight, 0)));
        }
    }
    if (look.crown || look.rainbow)
        c.fill(circle(o, 56 * s), radial(o, 56 * s, withAlpha(white, 0.6f), withAlpha(white, 0)));
    // Ribbon straps from the top edge down behind the medal.
    for (float side : {-1.0f, 1.0f}) {
        // In layout units the left strap runs from x 34..58 at y 4 to x 52..76 at y 62. The right
        // one mirrors it, so both share that lower edge, which the disc, starting at y 38, then
        // covers.
        Shape strap = polygon({o + Vec2{side * 30 * s, -70 * s}, o + Vec2{side * 6 * s, -70 * s},
                               o + Vec2{-side * 12 * s, -12 * s}, o + Vec2{side * 12 * s, -12 * s}});
        strap = intersect(strap, roundRect({0, 0, 128 * s, 128 * s}, 0));
        c.fill(inflate(strap, 1.5f * s), darker(look.ribbonA, 0.5f));
        c.fill(strap, side < 0 ? look.ribbonA : darker(look.ribbonA, 0.15f));
        c.fill(intersect(capsule(o + Vec2{side * 18 * s, -70 * s}, o + Vec2{0, -12 * s}, 3 * s), strap), look.ribbonB);
    }
    if (look.laurel) paintLaurel(c, o, r * 1.08f);
    Shape disc = look.scalloped ? inflate(star(o, r, r * 0.9f, 16, 0), 1.5f * s) : circle(o, r);
    c.shadow(disc, {0, 3 * s}, 4 * s, withAlpha(black, 0.35f));
    c.fill(inflate(disc, 2 * s), look.metal.dark);
    if (look.rainbow) {
        c.fill(disc, [o](Vec2 p, float) {
            // atan2 gives -pi to pi, mapped here to 0 to 1: a point straight to the right has
            // angle 0 and lands on 0.5, the green stop. The first and last stops match, so no seam
            // shows on the left, where the angle jumps.
            float a = std::atan2(p.y - o.y, p.x - o.x) / (2 * pi) + 0.5f;
            return sampleStops({{0, hex(0xff5a6e)},
                                {0.17f, hex(0xffb03a)},
                                {0.33f, hex(0xfff05a)},
                                {0.5f, hex(0x5ae07a)},
                                {0.67f, hex(0x4ab8ff)},
                                {0.83f, hex(0xb07aff)},
                                {1, hex(0xff5a6e)}},
                               a);
        });
        c.fill(disc, withAlpha(white, 0.2f));
    } else {
        c.fill(disc, linear({0, o.y - r}, {0, o.y + r}, look.metal.light, look.metal.dark));
    }
    // The face covers the inner 76 percent of the radius, so the rim colours, rainbow included,
    // stay visible only as a band around it.
    Shape face = circle(o, r * 0.76f);
    c.fill(inflate(face, 1.5f * s), withAlpha(look.metal.dark, 0.8f));
    c.fill(face, radial(o + Vec2{-r * 0.3f, -r * 0.35f}, r * 1.2f,
                        {{0, look.metal.light}, {0.5f, look.metal.base}, {1, darker(look.metal.base, 0.2f)}}));
    // Of the four metals only gold passes: its base bytes ff, c6 and 37 are about 1.0, 0.78 and
    // 0.22 of full scale, while bronze's red, cd, is about 0.80. Changing gold's base may mean
    // moving these limits.
    Color emblemMetal = look.metal.base.r > 0.9f && look.metal.base.g > 0.7f && look.metal.base.b < 0.4f
                            ? hex(0xffe680)
                            : lighter(look.metal.base, 0.3f);
    switch (look.emblem) {
        case Emblem::star: paintStar(c, o, r * 0.52f, emblemMetal); break;
        case Emblem::twoStars:
            paintStar(c, o + Vec2{-r * 0.28f, 0}, r * 0.34f, emblemMetal);
            paintStar(c, o + Vec2{r * 0.28f, 0}, r * 0.34f, emblemMetal);
            break;
        case Emblem::threeStars:
            paintStar(c, o + Vec2{-r * 0.38f, r * 0.12f}, r * 0.26f, emblemMetal);
            paintStar(c, o + Vec2{r * 0.38f, r * 0.12f}, r * 0.26f, emblemMetal);
            paintStar(c, o + Vec2{0, -r * 0.12f}, r * 0.34f, emblemMetal);
            break;
        case Emblem::gem: paintGem(c, o, r * 0.46f, look.gem); break;
        case Emblem::lotus: paintLotusFlower(c, o, r * 0.5f, -pi / 2); break;
        case Emblem::bigStar: paintStar(c, o, r * 0.62f, palette::sun); break;
    }
    // Shine across the upper half.
    c.fill(intersect(ellipse(o + Vec2{-r * 0.15f, -r * 0.45f}, r * 0.7f, r * 0.35f), disc), withAlpha(white, 0.25f),
           3 * s);
    if (look.crown) paintCrown(c, o + Vec2{0, -r * 1.0f}, r * 0.78f);
    if (level >= 8) paintTwinkle(c, o + Vec2{r * 0.9f, -r * 0.75f}, r * 0.4f, white);
    if (level >= 11) paintTwinkle(c, o + Vec2{-r * 0.95f, r * 0.7f}, r * 0.32f, white);
}

// Centred on y 64, while the medal's disc centres on 74 to leave room for its ribbon. All three
// fills are translucent, so the board shows through.
void drawMedalSlot(Canvas& c) {
    float s = c.width() / 128.0f;
    Vec2 o{64 * s, 64 * s};
    c.fill(circle(o, 40 * s), radial(o, 40 * s, withAlpha(black, 0.10f), withAlpha(black, 0.22f)));
    c.fill(ring(o, 40 * s, 2.5f * s), withAlpha(black, 0.28f));
    c.fill(ring(o, 30 * s, 1.2f * s), withAlpha(white, 0.35f));
}

}  // namespace art
