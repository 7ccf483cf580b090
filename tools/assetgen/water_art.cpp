// The pond: tiling water, the darker pond floor, ripples and a reed strand.
#include "noise.h"
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

void drawWater(Canvas& c) {
    float w = float(c.width());
    c.generate([w](Vec2 p) {
        Vec2 u{p.x / w, p.y / w};  // one tile is 0..1
        float n = tileFbm(u * 4.0f, 4, 4, 21);
        Vec2 warp{tileFbm(u * 3.0f, 3, 3, 31) - 0.5f, tileFbm(u * 3.0f + Vec2{5, 9}, 3, 3, 37) - 0.5f};
        CellDistances cells = tileCells(u * 5.0f + warp * 1.2f, 5, 41);
        float edge = cells.second - cells.nearest;
        float caustic = 1 - smoothstep(0.0f, 0.12f, edge);
        CellDistances fine = tileCells(u * 9.0f + warp * 1.6f, 9, 53);
        float fineEdge = 1 - smoothstep(0.0f, 0.1f, fine.second - fine.nearest);
        Color col = mix(palette::pondDark, palette::pond, smoothstep(0.3f, 0.7f, n));
        col = mix(col, palette::pondLight, caustic * 0.55f + fineEdge * 0.18f);
        return col;
    });
}

void drawPondBackground(Canvas& c) {
    float w = float(c.width());
    c.generate([w](Vec2 p) {
        Vec2 u{p.x / w, p.y / w};
        float n = tileFbm(u * 3.0f, 3, 5, 61);
        float m = tileFbm(u * 8.0f, 8, 3, 67);
        Color col = mix(palette::pondDeep, palette::pondDark, smoothstep(0.25f, 0.75f, n));
        col = mix(col, hex(0x1a8a8f), smoothstep(0.55f, 0.8f, m) * 0.35f);
        CellDistances cells = tileCells(u * 4.0f, 4, 71);
        col = mix(col, palette::pond, (1 - smoothstep(0.0f, 0.1f, cells.second - cells.nearest)) * 0.18f);
        return col;
    });
    // Soft shadows of reeds and leaves standing in the water.
    Random rnd(5);
    Color shade = withAlpha(hex(0x032b3a), 0.28f);
    for (int i = 0; i < 6; ++i) {
        Vec2 base{rnd.range(0, w), rnd.range(0, w)};
        float lean = rnd.range(-60, 60), len = rnd.range(140, 240);
        Shape reed = bezier(base, base + Vec2{lean * 0.2f, -len * 0.4f}, base + Vec2{lean * 0.7f, -len * 0.7f},
                            base + Vec2{lean, -len}, 7, 1.5f);
        c.fillWrapped(reed, solid(shade), 10);
    }
    for (int i = 0; i < 5; ++i) {
        Vec2 o{rnd.range(0, w), rnd.range(0, w)};
        float r = rnd.range(30, 60);
        c.fillWrapped(circle(o, r), solid(withAlpha(hex(0x032b3a), 0.16f)), 24);
    }
}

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
    std::vector<Vec2> stem = bezierPoints({w * 0.5f, h + 4}, {w * 0.15f, h * 0.7f}, {w * 0.85f, h * 0.35f},
                                          {w * 0.45f, 6 * s}, 40);
    Shape stemShape = taperedPath(stem, 7 * s, 3 * s);
    Color ink = palette::leafDeep;
    c.shadow(stemShape, {3 * s, 4 * s}, 4 * s, withAlpha(black, 0.25f));
    c.fill(inflate(stemShape, 2.5f * s), ink);
    c.fill(stemShape, linear({0, 0}, {w, 0}, palette::leafLight, palette::leafDark));
    for (int i = 2; i < 38; i += 5) {
        Vec2 at = stem[size_t(i)];
        Vec2 dir = normalize(stem[size_t(i + 1)] - stem[size_t(i - 1)]);
        float side = (i / 5) % 2 ? 1.0f : -1.0f;
        Vec2 out = normalize(Vec2{-dir.y, dir.x} * side + dir * -0.6f);
        float len = (26 - i * 0.35f) * s;
        Vec2 tip = at + out * len;
        Vec2 nrm{-out.y, out.x};
        std::vector<Vec2> pts = bezierPoints(at, at + out * len * 0.3f + nrm * len * 0.35f, tip - out * len * 0.2f + nrm * len * 0.2f, tip, 10);
        std::vector<Vec2> back = bezierPoints(tip, tip - out * len * 0.2f - nrm * len * 0.2f, at + out * len * 0.3f - nrm * len * 0.35f, at, 10);
        pts.insert(pts.end(), back.begin() + 1, back.end());
        Shape leaf = polygon(pts);
        c.fill(inflate(leaf, 2 * s), ink);
        c.fill(leaf, linear(at, tip, palette::leafDark, palette::leafLight));
        c.fill(intersect(capsule(at, lerp(at, tip, 0.85f), 0.9f * s), leaf), withAlpha(palette::leafDeep, 0.6f));
    }
    c.fill(intersect(taperedPath(stem, 2 * s, 0.8f * s), moved(stemShape, {0, 0})), withAlpha(white, 0.35f));
}

}  // namespace art
