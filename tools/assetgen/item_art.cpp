// The three collectible items and their popup badges.
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

// Stacks ever smaller discs so that the parts left showing read as edge, raised rim, groove and
// face. All sizes are fractions of r, so the coin works at any radius.
void paintCoin(Canvas& c, Vec2 o, float r) {
    c.shadow(circle(o, r), {0, r * 0.08f}, r * 0.1f, withAlpha(black, 0.35f));
    c.fill(circle(o, r), hex(0x8a5a08));
    c.fill(circle(o, r * 0.93f), linear({0, o.y - r}, {0, o.y + r}, hex(0xfff0a0), hex(0xd08a10)));
    c.fill(circle(o, r * 0.74f), hex(0xc98a12));
    c.fill(circle(o, r * 0.7f), radial(o + Vec2{-r * 0.25f, -r * 0.3f}, r, hex(0xffe98a), hex(0xf2a91c)));
    paintStar(c, o, r * 0.5f, hex(0xfff3b0));
    // The gloss is clipped to the rim disc, leaving the dark outer edge without shine.
    c.fill(intersect(ellipse(o + Vec2{-r * 0.2f, -r * 0.5f}, r * 0.6f, r * 0.3f), circle(o, r * 0.93f)),
           withAlpha(white, 0.35f), 3);
    paintTwinkle(c, o + Vec2{r * 0.55f, -r * 0.6f}, r * 0.35f, white);
}

// Layers a disc, a simple insect and the ban sign in that order; the sign must come last to cross
// the insect out.
void paintNoInsect(Canvas& c, Vec2 o, float r) {
    glossyDisc(c, o, r, hex(0xffe27a));
    // A bold little dragonfly reads better at icon size than the detailed sprite.
    float k = r * 0.75f;
    Vec2 f = o + Vec2{0, -k * 0.05f};
    Color ink = hex(0x12355a);
    for (float side : {-1.0f, 1.0f}) {
        for (float tilt : {-0.25f, 0.25f}) {
            Vec2 mid = f + Vec2{side * k * 0.36f, tilt * k * 0.55f - k * 0.1f};
            // Multiplying side by tilt mirrors the turn, so left and right wings match while the
            // upper and lower pairs lean opposite ways.
            Shape wing = rotated(ellipse(mid, k * 0.32f, k * 0.12f), mid, side * tilt);
            c.fill(inflate(wing, k * 0.04f), ink);
            c.fill(wing, linear({0, mid.y - k * 0.1f}, {0, mid.y + k * 0.1f}, white, hex(0xaee4ff)));
        }
    }
    Shape body = unite(capsule(f + Vec2{0, -k * 0.2f}, f + Vec2{0, k * 0.6f}, k * 0.08f),
                       circle(f + Vec2{0, -k * 0.3f}, k * 0.14f));
    c.fill(inflate(body, k * 0.04f), ink);
    c.fill(body, linear({f.x - k * 0.1f, 0}, {f.x + k * 0.1f, 0}, hex(0x6fe0ff), hex(0x1a78c2)));
    // Ring and bar are joined before the white border is made, so the border runs around the whole
    // sign and not across the points where they meet. The bar's half-length equals the ring
    // radius, which hides its ends in the ring.
    Shape no = unite(ring(o, r * 0.66f, r * 0.075f),
                     rotated(roundRect({o.x - r * 0.66f, o.y - r * 0.07f, o.x + r * 0.66f, o.y + r * 0.07f}, r * 0.04f),
                             o, pi / 4));
    c.fill(inflate(no, r * 0.05f), white);
    c.fill(no, linear({0, o.y - r}, {0, o.y + r}, hex(0xff6a6a), hex(0xc81e2e)));
}

void paintClock(Canvas& c, Vec2 o, float r) {
    Color rim = palette::leaf;
    for (float side : {-1.0f, 1.0f}) {
        Vec2 bell = o + Vec2{side * r * 0.62f, -r * 0.72f};
        // The box cuts the circle just below its centre, leaving a dome. The bells are painted
        // before the face, which covers their inner edges.
        Shape b = intersect(circle(bell, r * 0.3f),
                            roundRect({bell.x - r, bell.y - r, bell.x + r, bell.y + r * 0.08f}, 0));
        c.fill(inflate(b, r * 0.05f), palette::leafDeep);
        c.fill(b, linear({0, bell.y - r * 0.3f}, {0, bell.y}, palette::sunLight, palette::orange));
    }
    c.shadow(circle(o, r * 0.85f), {0, r * 0.08f}, r * 0.1f, withAlpha(black, 0.35f));
    c.fill(circle(o, r * 0.86f), palette::leafDeep);
    c.fill(circle(o, r * 0.8f), linear({0, o.y - r}, {0, o.y + r}, lighter(rim, 0.4f), darker(rim, 0.3f)));
    c.fill(circle(o, r * 0.62f), radial(o + Vec2{-r * 0.2f, -r * 0.2f}, r * 0.8f, white, hex(0xe0ecea)));
    for (int i = 0; i < 12; ++i) {
        float a = i * pi / 6;
        // Steps of 30 degrees, starting at three o'clock. When i is 0, 3, 6 or 9 the mark is
        // thicker and reaches inwards from 0.5 r; the other marks are thin and reach outwards.
        c.fill(capsule(polar(o, r * 0.5f, a), polar(o, r * (i % 3 ? 0.54f : 0.48f), a), r * (i % 3 ? 0.02f : 0.035f)),
               palette::ink);
    }
    // Straight up is -pi / 2, so this short hand leans about 34 degrees to the left and the red
    // one about 52 degrees to the right.
    c.fill(capsule(o, polar(o, r * 0.3f, -pi / 2 - 0.6f), r * 0.05f), palette::ink);
    c.fill(capsule(o, polar(o, r * 0.45f, -pi / 2 + 0.9f), r * 0.035f), palette::red);
    c.fill(circle(o, r * 0.07f), palette::ink);
    c.fill(intersect(ellipse(o + Vec2{-r * 0.2f, -r * 0.5f}, r * 0.5f, r * 0.22f), circle(o, r * 0.8f)),
           withAlpha(white, 0.45f), 3);
}

// An index outside 0 to 2 draws nothing, although drawItemPanel still chooses a colour for it.
void paintItem(Canvas& c, int item, Vec2 o, float r) {
    if (item == 0) paintCoin(c, o, r);
    if (item == 1) paintNoInsect(c, o, r);
    if (item == 2) paintClock(c, o, r);
}

}  // namespace

void drawItemPoints(Canvas& c) { paintCoin(c, {c.width() * 0.5f, c.height() * 0.48f}, c.width() * 0.4f); }
void drawItemInsectAway(Canvas& c) { paintNoInsect(c, {c.width() * 0.5f, c.height() * 0.48f}, c.width() * 0.4f); }
// The clock is centred lower than the other two items because its bells rise above the face.
void drawItemTime(Canvas& c) { paintClock(c, {c.width() * 0.5f, c.height() * 0.54f}, c.width() * 0.42f); }

void drawItemPanel(Canvas& c, int item) {
    float w = float(c.width()), h = float(c.height());
    const Color tones[] = {palette::sun, palette::sky, palette::leafLight};
    Color tone = tones[std::clamp(item, 0, 2)];
    // The pill starts right of the picture's edge so the round icon can overlap its left end. At
    // 256 by 128 the pill begins at x 38, while the icon spans about 10 to 113.
    Box b{h * 0.3f, h * 0.22f, w - 8, h - 18};
    Shape pill = roundRect(b, (b.y1 - b.y0) / 2);
    c.shadow(pill, {0, 4}, 5, withAlpha(black, 0.35f));
    c.fill(inflate(pill, 4), darker(tone, 0.5f));
    c.fill(pill, linear({0, b.y0}, {0, b.y1}, lighter(tone, 0.6f), tone));
    // A half-height box with the pill's own radius would not match its curve at the ends, so it is
    // clipped to the pill.
    c.fill(intersect(roundRect({b.x0, b.y0, b.x1, (b.y0 + b.y1) / 2}, (b.y1 - b.y0) / 2), pill),
           withAlpha(white, 0.35f));
    paintItem(c, item, {h * 0.48f, h * 0.46f}, h * 0.4f);
}

}  // namespace art
