// Panels and banners behind the game's text, and the frog's speech bubbles.
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

// Cream card in a wooden frame, the look of the score and board panels.
void paintWoodPanel(Canvas& c, Box b, float radius) {
    // The frame is 6 percent of the height but at least 14: a panel 400 high gets 24, and any
    // below about 233 gets 14. Shadow, nails and card inset all scale from it.
    float frame = std::max(14.0f, (b.y1 - b.y0) * 0.06f);
    Shape outer = roundRect(b, radius);
    c.shadow(outer, {0, frame * 0.5f}, frame * 0.6f, withAlpha(palette::pondDeep, 0.5f));
    c.fill(inflate(outer, 2.5f), darker(palette::woodDark, 0.3f));
    c.fill(outer, linear({0, b.y0}, {0, b.y1},
                         {{0, lighter(palette::wood, 0.25f)}, {0.5f, palette::wood}, {1, palette::woodDark}}));
    // Wood grain streaks in the frame.
    for (int i = 0; i < 9; ++i) {
        // Spreads nine streaks evenly from a quarter frame below the top to a quarter frame above
        // the bottom. They cross the whole panel, but the card painted later hides the middle, so
        // wood grain remains only on the frame.
        float y = b.y0 + frame * 0.25f + i * (b.y1 - b.y0 - frame * 0.5f) / 8;
        c.fill(intersect(capsule({b.x0 + radius * 0.5f, y}, {b.x1 - radius * 0.5f, y + (i % 2 ? 2.0f : -2.0f)}, 1.0f),
                         outer),
               withAlpha(palette::woodDark, 0.25f));
    }
    // Clipping the inset outline to the top `radius` of the panel keeps the highlight off the
    // lower edge.
    c.fill(intersect(outlineOf(roundRect(grow(b, -2), radius - 2), 1.5f),
                     roundRect({b.x0, b.y0, b.x1, b.y0 + radius}, radius)),
           withAlpha(white, 0.5f));
    Box in = grow(b, -frame);
    // Taking the frame off the radius keeps inner and outer corners concentric. Radius 30 with
    // frame 24 gives 6; a frame of 36 would give -6, so 4 is the floor.
    Shape card = roundRect(in, std::max(4.0f, radius - frame));
    c.fill(inflate(card, 2), darker(palette::woodDark, 0.2f));
    c.fill(card, rimShade(linear({0, in.y0}, {0, in.y1}, hex(0xfffaea), palette::cream), withAlpha(hex(0xe8cf9e), 0.8f),
                          frame * 0.6f));
    // Little nails in the middle of each rounded corner of the frame.
    float inward = radius - (radius - frame * 0.5f) * 0.7071f;
    for (Vec2 n : {Vec2{b.x0 + inward, b.y0 + inward}, Vec2{b.x1 - inward, b.y0 + inward},
                   Vec2{b.x0 + inward, b.y1 - inward}, Vec2{b.x1 - inward, b.y1 - inward}}) {
        float r = frame * 0.24f;
        c.fill(circle(n, r), radial(n + Vec2{-r * 0.3f, -r * 0.3f}, r * 1.4f, hex(0xfff3c0), hex(0x9a6a2a)));
    }
}

}  // namespace

void drawPanel(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    paintWoodPanel(c, {8, 6, w - 8, h - 14}, 30);
}

// The header is placed in fixed pixels, 62 high, and only its width follows the canvas. It goes on
// after the wood panel because it lies over the card.
void drawBoardPanel(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    paintWoodPanel(c, {8, 8, w - 8, h - 16}, 40);
    // A leafy header strip where the board's title sits.
    Box head{34, 30, w - 34, 92};
    c.fill(roundRect(head, 24), linear({0, head.y0}, {0, head.y1}, palette::leafLight, palette::leaf));
    c.fill(intersect(roundRect({head.x0, head.y0, head.x1, head.y0 + 24}, 24), roundRect(head, 24)),
           withAlpha(white, 0.3f));
    c.stroke(roundRect(head, 24), 3, palette::leafDark);
}

void drawPanelDark(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    Shape p = roundRect({4, 4, w - 4, h - 4}, 28);
    c.fill(p, linear({0, 0}, {0, h}, withAlpha(hex(0x0d2a3a), 0.72f), withAlpha(hex(0x061722), 0.8f)));
    c.fill(outlineOf(roundRect({6, 6, w - 6, h - 6}, 26), 1.5f), withAlpha(white, 0.28f));
    c.fill(intersect(roundRect({6, 6, w - 6, h * 0.45f}, 26), p), withAlpha(white, 0.06f));
}

void drawGameOverPanel(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    paintRibbon(c, {6, 10, w - 6, h - 14}, hex(0xf0553c));
}

// The ribbon starts at y 22 and the medallion is painted over it. At a height of 200 the medallion
// is centred on y 72 with radius 60, so it spans 12 to 132 and rises above the ribbon. Its circles
// go from largest to smallest, each leaving a ring of the last one visible.
void drawRankTitle(Canvas& c, bool best) {
    float w = float(c.width()), h = float(c.height());
    paintRibbon(c, {6, 22, w - 6, h - 12}, best ? hex(0xd9437a) : hex(0x3f8fe0));
    Vec2 o{w / 2, h * 0.36f};
    float r = h * 0.3f;
    c.shadow(circle(o, r), {0, 3}, 4, withAlpha(black, 0.35f));
    c.fill(circle(o, r + 3), hex(0x8a5a10));
    c.fill(circle(o, r), linear({0, o.y - r}, {0, o.y + r}, palette::sunLight, palette::orange));
    c.fill(circle(o, r * 0.8f), linear({0, o.y - r}, {0, o.y + r}, best ? hex(0xff7aa8) : hex(0x7cc4ff),
                                       best ? hex(0xb82a62) : hex(0x2a66b8)));
    if (best) paintCrown(c, o + Vec2{0, r * 0.05f}, r * 0.62f);
    else paintTrophy(c, o, r * 0.62f);
    paintTwinkle(c, o + Vec2{-r * 1.5f, -r * 0.2f}, r * 0.35f, palette::sunLight);
    paintTwinkle(c, o + Vec2{r * 1.5f, -r * 0.1f}, r * 0.28f, palette::sunLight);
}

void drawRankBar(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    // The bar is h - 8 high and the radius is half of that, which makes the ends full half
    // circles.
    Shape bar = roundRect({3, 3, w - 3, h - 5}, (h - 8) / 2);
    c.fill(bar, linear({0, 0}, {0, h}, withAlpha(white, 0.5f), withAlpha(white, 0.3f)));
    c.fill(outlineOf(bar, 1.2f), withAlpha(white, 0.7f));
    c.fill(intersect(roundRect({8, 6, w - 8, h * 0.4f}, h * 0.2f), bar), withAlpha(white, 0.25f));
    c.fill(capsule({10, h - 5}, {w - 10, h - 5}, 1.0f), withAlpha(palette::pondDeep, 0.25f));
}

void drawLoadingBar(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    Shape track = roundRect({2, 2, w - 2, h - 2}, (h - 4) / 2);
    c.fill(inflate(track, 1), palette::leafDeep);
    Shape fillShape = inflate(track, -3);
    c.fill(fillShape, linear({0, 4}, {0, h - 4}, palette::leafLight, palette::leaf));
    // Each stripe is 0.45 h wide and they repeat every 0.9 h, so stripe and gap are equal: at h =
    // 40, 18 and 18. The top is shifted right by h, a 45 degree lean, so starting at -h covers the
    // left end. `h` must be above zero, or x would not advance.
    for (float x = -h; x < w + h; x += h * 0.9f) {
        Shape stripe = polygon({{x, h}, {x + h * 0.45f, h}, {x + h * 0.45f + h, 0}, {x + h, 0}});
        c.fill(intersect(stripe, fillShape), withAlpha(palette::sun, 0.55f));
    }
    c.fill(intersect(roundRect({5, 4, w - 5, h * 0.45f}, h * 0.2f), fillShape), withAlpha(white, 0.4f));
}

// Sizes follow the height, with `s` at 1 for 192. Moods 1 to 4 add a symbol; any other value
// leaves the bubble empty.
void drawSpeechBubble(Canvas& c, int mood) {
    float w = float(c.width()), h = float(c.height());
    float s = h / 192.0f;
    Vec2 o{w * 0.54f, h * 0.42f};
    // Body and tail are united before the shadow and outline are made, so the ink runs around both
    // with no line where they meet.
    Shape bubble = unite(ellipse(o, w * 0.42f, h * 0.34f),
                         polygon({{w * 0.2f, h * 0.6f}, {w * 0.06f, h * 0.94f}, {w * 0.42f, h * 0.68f}}));
    bubble = inflate(intersect(bubble, bubble), 0);
    Color ink = hex(0x33424a);
    c.shadow(bubble, {3 * s, 6 * s}, 6 * s, withAlpha(black, 0.3f));
    c.fill(inflate(bubble, 5 * s), ink);
    c.fill(bubble, rimShade(linear({0, o.y - h * 0.34f}, {0, o.y + h * 0.34f}, white, hex(0xe4eef0)),
                            withAlpha(hex(0xc9d8dc), 0.8f), 8 * s));
    c.fill(ellipse(o + Vec2{-w * 0.16f, -h * 0.2f}, w * 0.12f, h * 0.06f), withAlpha(white, 0.9f), 6 * s);
    // Unit for the symbols, 50 at a height of 192. The exclamation mark then reaches from 48 above
    // the centre to 42.5 below, inside the ellipse's half height of about 65.
    float k = 50 * s;
    switch (mood) {
        case 1: {  // shocked
            Shape bar = inflate(polygon({o + Vec2{-k * 0.22f, -k * 0.9f}, o + Vec2{k * 0.22f, -k * 0.9f},
                                         o + Vec2{k * 0.1f, k * 0.3f}, o + Vec2{-k * 0.1f, k * 0.3f}}),
                                k * 0.06f);
            Shape mark = unite(bar, circle(o + Vec2{0, k * 0.68f}, k * 0.17f));
            c.fill(inflate(mark, 3 * s), darker(palette::red, 0.4f));
            c.fill(mark, linear({0, o.y - k}, {0, o.y + k}, hex(0xff7a6a), palette::red));
            break;
        }
        case 2: {  // curious
            Shape hook = taperedPath(bezierPoints(o + Vec2{-k * 0.45f, -k * 0.4f}, o + Vec2{-k * 0.45f, -k * 1.05f},
                                                  o + Vec2{k * 0.55f, -k * 1.0f}, o + Vec2{k * 0.42f, -k * 0.35f}, 16),
                                     k * 0.16f, k * 0.16f);
            // Starts at the hook's last point with the same 0.16 k width, so the two strokes join
            // without a step. It ends at 0.3 k, short of the dot, whose top is at 0.51 k.
            Shape tail = taperedPath(bezierPoints(o + Vec2{k * 0.42f, -k * 0.35f}, o + Vec2{k * 0.3f, -k * 0.05f},
                                                  o + Vec2{0, -k * 0.05f}, o + Vec2{0, k * 0.3f}, 10),
                                     k * 0.16f, k * 0.15f);
            Shape mark = unite(unite(hook, tail), circle(o + Vec2{0, k * 0.68f}, k * 0.17f));
            c.fill(inflate(mark, 3 * s), darker(hex(0x3f8fe0), 0.4f));
            c.fill(mark, linear({0, o.y - k}, {0, o.y + k}, hex(0x8fd0ff), hex(0x3f8fe0)));
            break;
        }
        case 3: {  // happy: a heart with sparkles
            Shape h1 = heart(o + Vec2{0, k * 0.05f}, k * 1.3f);
            c.fill(inflate(h1, 3 * s), darker(palette::pink, 0.5f));
            c.fill(h1, radial(o + Vec2{-k * 0.3f, -k * 0.3f}, k * 1.3f, hex(0xffc0d6), hex(0xf0467a)));
            c.fill(ellipse(o + Vec2{-k * 0.35f, -k * 0.28f}, k * 0.16f, k * 0.1f), withAlpha(white, 0.85f), 2 * s);
            paintTwinkle(c, o + Vec2{k * 0.95f, -k * 0.65f}, k * 0.35f, palette::sun);
            paintTwinkle(c, o + Vec2{-k * 1.0f, k * 0.45f}, k * 0.25f, palette::sun);
            break;
        }
        case 4: {  // sad: a falling tear
            Vec2 t = o + Vec2{0, k * 0.1f};
            // At the triangle's base, 0.1 k down, the circle is about 0.39 k wide on each side
            // against the triangle's 0.4 k, so the straight flanks run into the round bottom with
            // hardly a corner.
            Shape drop = unite(circle(t + Vec2{0, k * 0.25f}, k * 0.42f),
                               polygon({t + Vec2{0, -k * 0.85f}, t + Vec2{k * 0.4f, k * 0.1f},
                                        t + Vec2{-k * 0.4f, k * 0.1f}}));
            c.fill(inflate(drop, 3 * s), hex(0x1f5f9a));
            c.fill(drop, linear({0, t.y - k}, {0, t.y + k * 0.7f}, hex(0xbfeaff), hex(0x3c9ae0)));
            c.fill(ellipse(t + Vec2{-k * 0.15f, k * 0.1f}, k * 0.1f, k * 0.18f), withAlpha(white, 0.85f), 2 * s);
            c.fill(taperedPath({o + Vec2{k * 0.75f, -k * 0.5f}, o + Vec2{k * 0.95f, -k * 0.2f}}, k * 0.06f, k * 0.02f),
                   withAlpha(hex(0x3c9ae0), 0.7f));
            c.fill(taperedPath({o + Vec2{-k * 0.8f, -k * 0.45f}, o + Vec2{-k * 0.95f, -k * 0.15f}}, k * 0.06f,
                               k * 0.02f),
                   withAlpha(hex(0x3c9ae0), 0.7f));
            break;
        }
        default: break;
    }
}

}  // namespace art
