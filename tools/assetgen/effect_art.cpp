// Little moving effects: bubbles of a sinking leaf, splashes, sparkles, stars and popups.
#include "noise.h"
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

constexpr int sheetColumns = 4, sheetRows = 2;

// Calls `frame` once per cell of a 4x2 sheet with the cell's centre, size and time 0..1.
template <class F>
void eachFrame(Canvas& c, F frame) {
    float cw = float(c.width()) / sheetColumns, ch = float(c.height()) / sheetRows;
    for (int i = 0; i < sheetColumns * sheetRows; ++i) {
        // Cells run left to right, then down: frame 5 is column 1 of row 1. Time is i / 7, so the
        // last frame is at exactly 1. The smaller cell side is the size, but nothing clips a frame
        // to its cell, so what reaches too far shows in the next one.
        Vec2 centre{(i % sheetColumns + 0.5f) * cw, (i / sheetColumns + 0.5f) * ch};
        frame(i, centre, std::min(cw, ch), float(i) / (sheetColumns * sheetRows - 1));
    }
}

void paintBubble(Canvas& c, Vec2 o, float r, float alpha) {
    c.fill(circle(o, r), radial(o + Vec2{r * 0.2f, r * 0.25f}, r, withAlpha(hex(0xc8fff8), 0.08f * alpha),
                                withAlpha(hex(0xe0fffb), 0.4f * alpha)));
    // With its middle at 0.94 r and 0.06 r to either side, the rim ends on the bubble's radius.
    c.fill(ring(o, r - r * 0.06f, r * 0.06f), withAlpha(white, 0.8f * alpha));
    // The wedge opens to the upper left and keeps only that part of the inner ring as a highlight.
    Shape arc = intersect(ring(o, r * 0.7f, r * 0.1f),
                          polygon({o, o + Vec2{-r * 2, -r * 0.2f}, o + Vec2{-r * 0.2f, -r * 2}}));
    c.fill(arc, withAlpha(white, 0.85f * alpha), 1.2f);
    c.fill(circle(o + Vec2{r * 0.45f, r * 0.45f}, r * 0.1f), withAlpha(white, 0.6f * alpha));
}

}  // namespace

void drawBubbleSheet(Canvas& c) {
    eachFrame(c, [&](int i, Vec2 o, float size, float t) {
        float s = size / 128.0f;
        // Seeded afresh in each frame, so the five small bubbles keep their places, phases and
        // base sizes, and only `t` moves them.
        Random rnd(17);
        if (i < 6) {
            float grow = 0.35f + 0.65f * (i / 5.0f);
            paintBubble(c, o + Vec2{0, 6 * s}, 34 * s * grow, 1);
            for (int k = 0; k < 5; ++k) {
                Vec2 off{rnd.range(-40, 40) * s, rnd.range(-30, 40) * s};
                float phase = rnd.next();
                // Each small bubble repeats its own rise: with a phase of 0.5, frame 3 gives 0.643
                // + 0.5 = 1.143, which wraps to 0.143, just after a restart. Over one rise it
                // climbs 20 units, grows from half to one and a half times its size and loses half
                // its alpha.
                float local = std::fmod(t * 1.5f + phase, 1.0f);
                float r = (4 + 8 * rnd.next()) * s * (0.5f + local);
                paintBubble(c, o + off - Vec2{0, local * 20 * s}, r, 1 - local * 0.5f);
            }
        } else {
            // The last two frames are the pop: the ring goes from 22.8 + 8 = 30.8 units to 46,
            // while the ten drops move out from 44.4 to 54 and shrink.
            float burst = i == 6 ? 0.6f : 1.0f;
            float alpha = i == 6 ? 1.0f : 0.45f;
            c.fill(ring(o, 38 * s * burst + 8 * s, 3 * s), withAlpha(white, 0.7f * alpha), 3 * s);
            for (int k = 0; k < 10; ++k) {
                float a = k * 2 * pi / 10 + 0.2f;
                Vec2 p = polar(o, (30 + 24 * burst) * s, a);
                c.fill(circle(p, (5 - 2 * burst) * s), withAlpha(white, 0.85f * alpha));
            }
        }
    });
}

void drawSplashSheet(Canvas& c) {
    eachFrame(c, [&](int, Vec2 o, float size, float t) {
        float s = size / 128.0f;
        // The ramp ends at 1.2, past the last frame, so drops and rings are faint there but not
        // gone.
        float fadeOut = 1 - smoothstep(0.45f, 1.2f, t);
        // Churned water first: a dark hole where the frog went in, under a burst of white foam.
        float hole = (1 - smoothstep(0.0f, 0.6f, t)) * 30 * s;
        if (hole > 1)
            c.fill(circle(o, hole),
                   radial(o, hole, withAlpha(palette::pondDeep, 0.55f), withAlpha(palette::pondDeep, 0)), 3 * s);
        for (int w = 0; w < 2; ++w) {
            // The square root makes the rings shoot out and then slow down. The first goes from 14
            // to 60 units, the second from 10.5 to 55.5, staying inside it.
            float ringR = (14 + (46 + 14 * w) * std::sqrt(t)) * s * (1 - 0.25f * w);
            c.fill(ring(o, ringR, (8 - 5 * t) * s), withAlpha(hex(0xeafffd), (0.9f - 0.35f * w) * fadeOut), 3 * s);
        }
        float foam = (1 - t) * 34 * s;
        if (foam > 1) {
            // The same seed in each frame keeps the lumps in their directions while the foam
            // shrinks around `o`.
            Random lumps(41);
            for (int k = 0; k < 7; ++k) {
                Vec2 p = polar(o, foam * 0.45f, lumps.range(0, 2 * pi));
                c.fill(circle(p, foam * lumps.range(0.4f, 0.7f)), withAlpha(white, 0.8f), 3 * s);
            }
            c.fill(circle(o, foam * 0.7f),
                   radial(o, foam * 0.7f, withAlpha(white, 0.95f), withAlpha(hex(0xbff4f4), 0.4f)), 3 * s);
        }
        // Each drop takes three numbers, angle, speed and size, in the same order in every frame,
        // so drop k stays the same drop through the sheet.
        Random rnd(29);
        for (int k = 0; k < 24; ++k) {
            float a = rnd.range(0, 2 * pi), speed = rnd.range(0.5f, 1.0f);
            float dist = (16 + 50 * speed * std::sqrt(t)) * s;
            // Highest at t = 0.417 and back to zero at 0.833; the `min` holds it there instead of
            // letting the drop sink below its path.
            float rise = std::sin(pi * std::min(1.0f, t * 1.2f)) * 14 * speed * s;  // drops arc up and back down
            Vec2 p = polar(o, dist, a) - Vec2{0, rise};
            float r = (2.5f + 5 * rnd.next()) * s * (1 - 0.6f * t);
            c.fill(circle(p + Vec2{0, r * 0.5f}, r), withAlpha(palette::pondDeep, 0.3f * fadeOut));
            c.fill(circle(p, r), withAlpha(white, 0.95f * fadeOut));
        }
    });
}

void drawSparkleSheet(Canvas& c) {
    eachFrame(c, [&](int, Vec2 o, float size, float t) {
        float s = size / 128.0f;
        // Zero in the first frame, brightest at t = 0.3125 and over from 0.625 on. The test below
        // skips the frames without a flash, so no glow is painted with a radius near zero.
        float flash = std::sin(pi * std::min(1.0f, t * 1.6f));
        if (flash > 0.02f) {
            c.fill(circle(o, 40 * s * flash),
                   radial(o, 40 * s * flash, withAlpha(palette::sunLight, 0.8f), withAlpha(palette::sun, 0)));
            paintTwinkle(c, o, 34 * s * flash + 4 * s, palette::sun);
        }
        float fadeOut = 1 - smoothstep(0.5f, 1.15f, t);
        for (int k = 0; k < 8; ++k) {
            float a = k * 2 * pi / 8 + t * 0.6f;
            float dist = (10 + 46 * std::sqrt(t)) * s;
            float r = (9 - 4 * t) * s;
            if (fadeOut <= 0.01f) continue;
            Vec2 p = polar(o, dist, a);
            // The star is painted upright on a small canvas of its own, four radii wide plus a
            // margin, so that it can be turned by `a` and faded as one picture.
            Canvas tiny(int(r * 4) + 4, int(r * 4) + 4);
            paintStar(tiny, {tiny.width() * 0.5f, tiny.height() * 0.5f}, r, k % 2 ? palette::sun : hex(0xfff6c8));
            c.drawTransformed(tiny, p, 1, a, fadeOut);
        }
        for (int k = 0; k < 8; ++k) {
            // Half a step of pi / 8 puts the dots between the stars' starting angles; they shrink
            // to nothing at t = 1.
            float a = k * 2 * pi / 8 + pi / 8;
            Vec2 p = polar(o, (6 + 34 * t) * s, a);
            c.fill(circle(p, 2.5f * s * (1 - t)), withAlpha(white, fadeOut));
        }
    });
}

void drawStar(Canvas& c) {
    float s = c.width() / 128.0f;
    Vec2 o{64 * s, 66 * s};
    c.fill(circle(o, 62 * s), radial(o, 62 * s, withAlpha(palette::sunLight, 0.7f), withAlpha(palette::sun, 0)));
    paintStar(c, o, 50 * s, palette::sun);
    paintTwinkle(c, o + Vec2{-26 * s, -28 * s}, 12 * s, white);
}

void drawSnow(Canvas& c) {
    float s = c.width() / 64.0f;
    Vec2 o{32 * s, 32 * s};
    c.fill(circle(o, 30 * s), radial(o, 30 * s, withAlpha(white, 0.55f), withAlpha(white, 0)));
    for (int k = 0; k < 6; ++k) {
        // The first arm points up, the others follow at 60 degrees. The twigs leave each arm at 13
        // of its 22 units and end before its tip.
        float a = k * pi / 3 - pi / 2;
        Vec2 tip = polar(o, 22 * s, a);
        c.fill(capsule(o, tip, 2 * s), white);
        Vec2 mid = polar(o, 13 * s, a);
        c.fill(capsule(mid, polar(mid, 6 * s, a - 0.9f), 1.4f * s), white);
        c.fill(capsule(mid, polar(mid, 6 * s, a + 0.9f), 1.4f * s), white);
    }
    c.fill(circle(o, 4 * s), white);
}

void drawPointPopup(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    Box b{6, 6, w - 6, h - 10};
    // A radius of half the height makes the ends half circles: a picture 96 high has a box of 80
    // and a radius of 40.
    Shape pill = roundRect(b, (b.y1 - b.y0) / 2);
    c.fill(inflate(pill, 6),
           radial({w / 2, h / 2}, w * 0.55f, withAlpha(palette::sunLight, 0.5f), withAlpha(palette::sun, 0)), 6);
    c.shadow(pill, {0, 3}, 3, withAlpha(black, 0.3f));
    c.fill(inflate(pill, 3), white);
    c.fill(pill, linear({0, b.y0}, {0, b.y1}, {{0, hex(0xffe58a)}, {0.5f, palette::sun}, {1, palette::orange}}));
    gloss(c, pill, {b.x0 + 8, b.y0 - 6, b.x1 - 8, b.y0 + (b.y1 - b.y0) * 0.5f}, 0.6f);
}

}  // namespace art
