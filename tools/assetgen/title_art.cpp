// Title screen art, the loading badge and the house banner.
#include "noise.h"
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

// A lotus leaf tipped away from the camera: painted flat, then squashed vertically.
void paintLeafInPerspective(Canvas& c, Vec2 centre, float radius, float squash, Color tone, uint32_t seed) {
    // The side of 2.3 radii leaves 0.15 radius free around the leaf: 45 pixels for a radius of
    // 300.
    int size = int(radius * 2.3f);
    Canvas flat(size, size);
    // The notch points almost straight down, towards the viewer. Squashing the finished picture
    // instead of the outline foreshortens the leaf's inner detail as well.
    paintLotusLeaf(flat, {size * 0.5f, size * 0.5f}, radius, pi / 2 + 0.1f, tone, seed);
    float h = size * squash;
    c.drawStretched(flat, {centre.x - size * 0.5f, centre.y - h * 0.5f, centre.x + size * 0.5f, centre.y + h * 0.5f});
}

void paintWaterGlints(Canvas& c, Box area, int count, uint32_t seed) {
    Random rnd(seed);
    for (int i = 0; i < count; ++i) {
        // `area` limits only where a glint starts; it can run up to 40 pixels further right, plus
        // its rounded end.
        Vec2 p{rnd.range(area.x0, area.x1), rnd.range(area.y0, area.y1)};
        float len = rnd.range(10, 40);
        c.fill(capsule(p, p + Vec2{len, 0}, rnd.range(1.0f, 2.5f)), withAlpha(white, rnd.range(0.15f, 0.4f)), 2);
    }
}

}  // namespace

void drawTitleLogo(Canvas& c) {
    float s = c.width() / 1024.0f;
    // Ripples on the water around the leaf.
    Vec2 leafC{512 * s, 404 * s};
    // The rings have radii 330, 370 and 410 and fade from 0.5 to 0.36 to 0.22. Flattened to 0.24,
    // even the largest is about 98 units tall from the centre, less than the leaf's 300 * 0.34 =
    // 102, so the leaf painted next hides most of them except at the sides.
    for (int i = 0; i < 3; ++i)
        c.fill(scaled(ring(leafC, (330 + i * 40) * s, 3 * s), leafC, 1, 0.24f), withAlpha(white, 0.5f - i * 0.14f),
               3 * s);
    paintLeafInPerspective(c, leafC, 300 * s, 0.34f, palette::leaf, 43);
    paintLotusFlower(c, {232 * s, 400 * s}, 62 * s, 0.2f);
    paintLotusFlower(c, {806 * s, 412 * s}, 50 * s, 0.9f);
    // The shadow has no offset, so it darkens the leaf right where the frog sits. It belongs after
    // the leaf and before the frog.
    c.shadow(ellipse({512 * s, 430 * s}, 150 * s, 32 * s), {0, 0}, 20 * s, withAlpha(palette::leafDeep, 0.5f));
    paintFrogFront(c, {512 * s, 250 * s}, 122 * s, greenFrog(), true);
    // A banner ribbon on top where the title goes.
    paintRibbon(c, {150 * s, 16 * s, 874 * s, 126 * s}, hex(0xff8a3d));
    // A dragonfly and a mayfly come to see the frog.
    Canvas dragonfly(256, 256), mayfly(128, 128);
    // The insects are painted at fixed canvas sizes and only scaled by `s` when placed: at full
    // size the dragonfly's 256 pixels become about 159.
    drawDragonfly(dragonfly, true);
    drawMayfly(mayfly, 0);
    c.drawTransformed(dragonfly, {872 * s, 300 * s}, 0.62f * s, -0.5f);
    c.drawTransformed(mayfly, {168 * s, 262 * s}, 0.9f * s, 0.15f);
    paintTwinkle(c, {140 * s, 170 * s}, 30 * s, palette::sunLight);
    paintTwinkle(c, {900 * s, 180 * s}, 36 * s, palette::sunLight);
    paintTwinkle(c, {760 * s, 300 * s}, 18 * s, white);
    paintTwinkle(c, {300 * s, 260 * s}, 20 * s, white);
}

void drawTitleBackground(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    // This sets every pixel, so it has to run before anything else is painted.
    c.generate([w, h](Vec2 p) {
        float t = p.y / h;
        Color col = sampleStops(
            {{0, hex(0x8fe6df)}, {0.35f, palette::pondLight}, {0.7f, palette::pond}, {1, palette::pondDark}}, t);
        // Both axes are divided by the width, which keeps the cells from stretching on a tall
        // picture. Each noise call below uses a multiplier equal to its period, so the pattern
        // repeats once per picture width.
        Vec2 u{p.x / w, p.y / w};
        CellDistances cells = tileCells(u * 4.0f +
                                            Vec2{tileFbm(u * 3.0f, 3, 3, 5) - 0.5f, tileFbm(u * 3.0f, 3, 3, 9) - 0.5f},
                                        4, 77);
        // The two nearest points are equally far away on a border between cells, so a difference
        // near 0 gives a bright line, gone by 0.1. The noise added to the position makes those
        // lines wavy.
        float caustic = 1 - smoothstep(0.0f, 0.1f, cells.second - cells.nearest);
        col = mix(col, white, caustic * 0.16f * (1.1f - t));
        float n = tileFbm(u * 2.0f, 2, 4, 83);
        return mix(col, darker(col, 0.2f), smoothstep(0.5f, 0.8f, n) * 0.5f);
    });
    // Light falling in from the upper left.
    for (int i = 0; i < 4; ++i) {
        // Only the starting x follows the width; the beams stay 60 pixels wide at the top and 110
        // at the bottom. Their paint reaches zero opacity at 0.75 h, just where the polygon ends,
        // so no lower edge shows.
        float x = (40 + i * 130) * (w / 512.0f);
        Shape beam = polygon({{x, 0}, {x + 60, 0}, {x + 260, h * 0.75f}, {x + 150, h * 0.75f}});
        c.fill(beam, linear({0, 0}, {0, h * 0.75f}, withAlpha(white, 0.16f), withAlpha(white, 0)), 20);
    }
    paintWaterGlints(c, {0, 0, w, h}, 40, 11);
    Random rnd(3);
    // `at` is given on a 512 by 1024 layout and scaled to the canvas, while `r` is in canvas
    // pixels and is not scaled.
    struct Pad {
        Vec2 at;
        float r;
    };
    const Pad pads[] = {{{70, 180}, 70},  {{450, 120}, 56}, {{485, 700}, 78}, {{60, 720}, 90},
                        {{300, 880}, 76}, {{480, 960}, 60}, {{200, 420}, 40}, {{150, 1000}, 50}};
    int k = 0;
    for (const Pad& pd : pads) {
        Vec2 at{pd.at.x * w / 512.0f, pd.at.y * h / 1024.0f};
        // The tone, the seed and the random angle all follow the pad's place in the list, so
        // inserting or reordering pads changes the later ones too.
        paintLotusLeaf(c, at, pd.r, rnd.range(0, 2 * pi), k % 2 ? palette::leaf : hex(0x7cc23e), uint32_t(90 + k));
        if (k == 2 || k == 4) paintLotusFlower(c, at + Vec2{-pd.r * 0.2f, pd.r * 0.1f}, pd.r * 0.4f, 0.3f * k);
        ++k;
    }
    // A soft vignette pulls the eye to the middle.
    c.fill(roundRect({-40, -40, w + 40, h + 40}, 0), [w, h](Vec2 p, float) {
        // Half the width counts as 0.67 and half the height as 0.71, so a corner is at about 0.98
        // and gets roughly 0.44 opacity; nothing is tinted within 0.55. The rectangle extends 40
        // pixels past the canvas to keep its soft edge out of sight.
        float dx = (p.x - w / 2) / (w * 0.75f), dy = (p.y - h / 2) / (h * 0.7f);
        return withAlpha(palette::pondDeep, smoothstep(0.55f, 1.1f, std::sqrt(dx * dx + dy * dy)) * 0.5f);
    });
}

void drawLoadPanel(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    float s = w / 512.0f;
    Vec2 o{w / 2, h / 2};
    c.generate([=](Vec2 p) {
        // Round, fading to the curtain's green at the edge, so the square picture shows no corners.
        Color col = mix(hex(0x8ad64e), hex(0x338c40), clamp01(length(p - o) / (w * 0.5f)));
        // Soft rays from the middle.
        float a = std::atan2(p.y - o.y, p.x - o.x);
        // A whole number of rays, 12, lets the pattern meet itself where atan2 jumps from pi to
        // -pi.
        float ray = (0.5f + 0.5f * std::cos(a * 12)) * (1 - smoothstep(w * 0.36f, w * 0.5f, length(p - o)));
        return mix(col, lighter(col, 0.25f), ray * 0.35f);
    });
    Random rnd(31);
    for (int i = 0; i < 14; ++i) {
        Vec2 p{rnd.range(0, w), rnd.range(0, h)};
        // Only twinkles in a ring outside the badge are kept: even the largest, at 190 - 18 = 172,
        // clears the rim at 156. A rejected point draws no size, so changing these limits also
        // moves the points after it.
        if (length(p - o) < 190 * s || length(p - o) > 230 * s) continue;
        paintTwinkle(c, p, rnd.range(8, 18) * s, palette::sunLight);
    }
    float r = 150 * s;
    c.shadow(circle(o, r), {0, 10 * s}, 14 * s, withAlpha(black, 0.35f));
    c.fill(circle(o, r + 6 * s), hex(0x8a5a10));
    c.fill(circle(o, r), linear({0, o.y - r}, {0, o.y + r}, palette::sunLight, palette::orange));
    c.fill(circle(o, r * 0.86f), radial(o + Vec2{-r * 0.3f, -r * 0.3f}, r * 1.3f, hex(0xbff0ff), palette::pond));
    paintFrogFront(c, o + Vec2{0, 22 * s}, 84 * s, greenFrog(), false);
    // Painted after the frog, this shine lies over it like glass.
    c.fill(intersect(ellipse(o + Vec2{0, -r * 0.55f}, r * 0.6f, r * 0.25f), circle(o, r * 0.86f)),
           withAlpha(white, 0.3f), 6 * s);
}

void drawHouseBanner(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    // The larger margin below leaves room for the shadow, and the 3 pixel rim still fits within
    // the 4 pixel margins.
    Box b{4, 4, w - 4, h - 8};
    Shape card = roundRect(b, 20);
    c.shadow(card, {0, 3}, 4, withAlpha(black, 0.35f));
    c.fill(inflate(card, 3), palette::leafDeep);
    c.fill(card, linear({b.x0, 0}, {b.x1, 0}, {{0, palette::leafLight}, {0.5f, hex(0x6fd0a8)}, {1, palette::sky}}));
    // Bubbles and leaves floating along the banner.
    Random rnd(41);
    for (int i = 0; i < 12; ++i) {
        // Bubbles keep 120 pixels from both ends, so the banner must be wider than 240 for this
        // range to run forwards.
        Vec2 p{rnd.range(120, w - 120), rnd.range(12, h - 16)};
        float r = rnd.range(4, 10);
        // A bubble can start at y = 12 with a radius near 10, above the card's top at 4, so it is
        // clipped to the card.
        c.fill(intersect(ring(p, r, 1.3f), card), withAlpha(white, 0.6f));
        c.fill(intersect(circle(p + Vec2{-r * 0.35f, -r * 0.35f}, r * 0.2f), card), withAlpha(white, 0.8f));
    }
    for (int i = 0; i < 3; ++i)
        paintLotusLeaf(c, {float(200 + i * 120), h * 0.62f + (i % 2 ? -8.0f : 6.0f)}, 22, 0.6f * i, palette::leaf,
                       uint32_t(50 + i));
    paintLotusFlower(c, {530, h * 0.5f}, 24, 0.4f);
    // The shine comes after the bubbles and leaves but before the icon, so it brightens only the
    // former.
    c.fill(intersect(roundRect({b.x0, b.y0, b.x1, b.y0 + (b.y1 - b.y0) * 0.45f}, 20), card), withAlpha(white, 0.25f));
    // The frog icon on the left, a flower on the right: a tap on the banner does nothing, so nothing on
    // it looks like a button.
    Vec2 icon{h * 0.56f, h * 0.48f};
    c.fill(circle(icon, h * 0.44f), palette::leafDeep);
    c.fill(circle(icon, h * 0.4f), radial(icon + Vec2{-8, -10}, h * 0.5f, palette::sunLight, palette::orange));
    paintFrogFront(c, icon + Vec2{0, 6}, h * 0.25f, greenFrog(), false);
    paintLotusFlower(c, {w - h * 0.6f, h * 0.5f}, 30, 1.1f);
    paintTwinkle(c, {w - h * 1.1f, h * 0.25f}, 10, white);
}

}  // namespace art
