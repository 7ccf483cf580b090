// The pond: tiling water, the darker pond floor, ripples and a reed strand.
#include "noise.h"
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

// Bright wobbly lines where light gathers under the surface; they fade in and out so no
// regular grid shows.
float caustics(Vec2 u, int cellsPerTile, uint32_t seed) {
    // Each multiplier of u equals the period passed after it, here 3 and 3, so the noise repeats
    // exactly after one tile; change them together. The two parts use different seeds so that x
    // and y shift independently. Callers keep their seeds at least 10 apart because seed + 1 to
    // seed + 5 are used here.
    Vec2 warp{tileFbm(u * 3.0f, 3, 3, seed + 1) - 0.5f, tileFbm(u * 3.0f + Vec2{5, 9}, 3, 3, seed + 2) - 0.5f};
    CellDistances cells = tileCells(u * float(cellsPerTile) + warp * 2.2f, cellsPerTile, seed + 3);
    // The line width varies from place to place, from 0.03 upwards, so the lines don't look drawn
    // with one pen.
    float width = 0.03f + 0.09f * tileFbm(u * 4.0f, 4, 2, seed + 4);
    float line = 1 - smoothstep(0.0f, width, cells.second - cells.nearest);
    float presence = smoothstep(0.3f, 0.7f, tileFbm(u * 2.0f, 2, 3, seed + 5));
    // Squaring thins the soft sides of a line and keeps its core: 1 stays 1, but 0.5 drops to
    // 0.25.
    return line * line * presence;
}

}  // namespace

void drawWater(Canvas& c) {
    float w = float(c.width());
    c.generate([w](Vec2 p) {
        Vec2 u{p.x / w, p.y / w};  // one tile is 0..1
        float n = tileFbm(u * 4.0f, 4, 4, 21);
        Color col = mix(hex(0x168fae), hex(0x33bcc6), smoothstep(0.25f, 0.75f, n));
        // Shifting the second layer doesn't break the tiling, because the pattern repeats after 1
        // in both directions. Using 4 and 7 cells keeps the two layers from lining up.
        float big = caustics(u, 4, 40), small = caustics(u + Vec2{0.37f, 0.61f}, 7, 50);
        col = mix(col, palette::pondLight, big * 0.6f + small * 0.3f);
        // The product is large only where lines of both layers cross, so just the crossings get
        // the brightest tint.
        col = mix(col, hex(0xc8fff6), big * small * 0.5f);
        return col;
    });
}

// The floor has to tile like the water, so the noise is periodic and the shadows on top are drawn
// with wrapping. Both axes are measured by the width, which makes one tile a square.
void drawPondBackground(Canvas& c) {
    float w = float(c.width());
    c.generate([w](Vec2 p) {
        Vec2 u{p.x / w, p.y / w};
        float n = tileFbm(u * 3.0f, 3, 5, 61);
        float m = tileFbm(u * 6.0f, 6, 3, 67);
        Color col = mix(palette::pondDeep, palette::pondDark, smoothstep(0.25f, 0.75f, n));
        col = mix(col, hex(0x1f8f8a), smoothstep(0.55f, 0.85f, m) * 0.3f);
        col = mix(col, palette::pond, caustics(u, 3, 70) * 0.18f);
        return col;
    });
    // Soft shadows of reed clumps and floating pads.
    Random rnd(5);
    Color shade = withAlpha(hex(0x032b3a), 0.3f);
    for (int i = 0; i < 6; ++i) {
        Vec2 base{rnd.range(0, w), rnd.range(0, w)};
        for (int blade = 0; blade < 3; ++blade) {
            float lean = rnd.range(-90, 90), len = rnd.range(150, 280);
            // The sideways shift grows from 0.05 of the lean near the base to all of it at the
            // tip, so a blade starts almost upright and bends over late.
            Shape b = bezier(base, base + Vec2{lean * 0.05f, -len * 0.45f}, base + Vec2{lean * 0.5f, -len * 0.8f},
                             base + Vec2{lean, -len}, 7, 1);
            // A blade can be 280 long and start anywhere, so it often crosses an edge; wrapping
            // brings the rest back in on the opposite side.
            c.fillWrapped(b, solid(shade), 10);
        }
    }
    for (int i = 0; i < 4; ++i) {
        Vec2 o{rnd.range(0, w), rnd.range(0, w)};
        float r = rnd.range(40, 70), a = rnd.range(0, 2 * pi);
        // The wedge is 0.5 radians wide and its corners lie at 1.5 radii, so its straight outer
        // side passes clear of the rim and the notch is open.
        Shape pad = subtract(circle(o, r), polygon({o, polar(o, r * 1.5f, a - 0.25f), polar(o, r * 1.5f, a + 0.25f)}));
        c.fillWrapped(pad, solid(withAlpha(hex(0x032b3a), 0.2f)), 22);
    }
}

// The rings get fainter towards the middle, and the outer one has a thin, sharper line over its
// soft glow.
void drawRipple(Canvas& c) {
    float s = c.width() / 256.0f;
    Vec2 o{128 * s, 128 * s};
    c.fill(ring(o, 112 * s, 5 * s), withAlpha(white, 0.75f), 5 * s);
    c.fill(ring(o, 112 * s, 1.5f * s), withAlpha(white, 0.6f), 1.5f * s);
    c.fill(ring(o, 82 * s, 4 * s), withAlpha(white, 0.45f), 5 * s);
    c.fill(ring(o, 54 * s, 3 * s), withAlpha(white, 0.25f), 5 * s);
}

void drawVine(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    float s = w / 128.0f;
    // The stem starts 4 pixels below the canvas so that its cut end stays out of sight. The two
    // middle points lie on opposite sides, which gives the S shape.
    std::vector<Vec2> stem = bezierPoints({w * 0.5f, h + 4}, {w * 0.05f, h * 0.68f}, {w * 0.95f, h * 0.36f},
                                          {w * 0.42f, 8 * s}, 40);
    Shape stemShape = taperedPath(stem, 8 * s, 3.5f * s);
    Color ink = palette::leafDeep;
    c.shadow(stemShape, {3 * s, 4 * s}, 4 * s, withAlpha(black, 0.25f));
    std::vector<std::pair<Shape, std::pair<Vec2, Vec2>>> leaves;
    // Leaves sit at points 3, 8 and so on up to 33, so the neighbours read for the direction are
    // always inside the stem.
    for (int i = 3; i < 38; i += 5) {
        Vec2 at = stem[size_t(i)];
        Vec2 dir = normalize(stem[size_t(i + 1)] - stem[size_t(i - 1)]);
        float side = (i / 5) % 2 ? 1.0f : -1.0f;
        // The stem runs upwards, so taking away half its direction makes the leaves droop. The
        // side flips with each leaf: 3 / 5 is even, 8 / 5 is odd.
        Vec2 out = normalize(Vec2{-dir.y, dir.x} * side + dir * -0.5f);
        // Leaves shrink towards the top, from about 42 at point 3 to 26 at point 33, before
        // scaling.
        float len = (44 - i * 0.55f) * s;
        Vec2 tip = at + out * len;
        Vec2 nrm{-out.y, out.x};
        std::vector<Vec2> pts = bezierPoints(at, at + out * len * 0.3f + nrm * len * 0.32f,
                                             tip - out * len * 0.25f + nrm * len * 0.16f, tip, 12);
        std::vector<Vec2> back = bezierPoints(tip, tip - out * len * 0.25f - nrm * len * 0.16f,
                                              at + out * len * 0.3f - nrm * len * 0.32f, at, 12);
        // The first point of the way back is the tip, which is already in the list, so it is
        // skipped.
        pts.insert(pts.end(), back.begin() + 1, back.end());
        leaves.push_back({polygon(pts), {at, tip}});
    }
    // The leaves are painted before the stem so that it covers the places where they join.
    for (auto& [leaf, ends] : leaves) {
        c.shadow(leaf, {3 * s, 4 * s}, 3 * s, withAlpha(black, 0.2f));
        c.fill(inflate(leaf, 2 * s), ink);
        c.fill(leaf, rimShade(linear(ends.first, ends.second, palette::leafDark, palette::leafLight),
                              withAlpha(palette::leafDark, 0.6f), 3 * s));
        c.fill(intersect(capsule(ends.first, lerp(ends.first, ends.second, 0.85f), 1.1f * s), leaf),
               withAlpha(palette::leafDeep, 0.6f));
    }
    c.fill(inflate(stemShape, 2.5f * s), ink);
    c.fill(stemShape, linear({0, 0}, {w, 0}, palette::leafLight, palette::leafDark));
    c.fill(intersect(moved(taperedPath(stem, 2.2f * s, 0.8f * s), {-3 * s, 0}), stemShape), withAlpha(white, 0.4f));
}

}  // namespace art
