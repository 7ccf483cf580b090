// Insects: mayflies for the bonus game and the dragonflies that pester the frog.
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

// Builds a wing along the line from root to tip and layers translucent fills on it. The details
// are clipped to the wing shape, so they can be placed roughly without spilling out.
void paintWing(Canvas& c, Vec2 root, float length, float width, float angle, Color tint) {
    Vec2 tip = polar(root, length, angle);
    Vec2 mid = lerp(root, tip, 0.55f);
    // The ellipse is centred at 55% of the length with a half-length of 52%, so a wing of length
    // 100 covers about 3 to 107 from the root.
    Shape wing = rotated(ellipse(mid, length * 0.52f, width), mid, angle);
    c.fill(wing, linear(root, tip, withAlpha(white, 0.45f), withAlpha(tint, 0.5f)));
    c.fill(outlineOf(wing, 0.9f), withAlpha(darker(tint, 0.5f), 0.8f));
    // A few veins along the wing.
    for (float k : {-0.4f, 0.0f, 0.4f}) {
        // This offset points across the wing. Using 0.3 of it at the root and 0.6 at the tip makes
        // the outer veins spread: with width 10 and k 0.4 they are 1.2 off the axis at the root
        // and 2.4 at the tip.
        Vec2 n = polar({0, 0}, width * k, angle + pi / 2);
        c.fill(intersect(capsule(root + n * 0.3f, tip + n * 0.6f, 0.5f), wing), withAlpha(darker(tint, 0.4f), 0.45f));
    }
    c.fill(intersect(ellipse(lerp(root, tip, 0.85f), length * 0.1f, width * 0.5f), wing),
           withAlpha(darker(tint, 0.3f), 0.5f));
    c.fill(intersect(rotated(ellipse(lerp(root, tip, 0.4f) + polar({0, 0}, width * 0.35f, angle - pi / 2),
                                     length * 0.28f, width * 0.18f),
                             lerp(root, tip, 0.4f), angle),
                     wing),
           withAlpha(white, 0.5f), 2);
}

}  // namespace

namespace {

// Drawn on a 128 design square; the tiny body is scaled up to fill the picture afterwards.
void paintMayfly(Canvas& c, int wingFrame) {
    float s = 1.0f;
    Color body = hex(0xf2c96a), bodyDark = hex(0xa8702a), ink = hex(0x4a3418);
    Vec2 thorax{58 * s, 62 * s};
    // Any non-zero frame is the flapped pose. The wings get shorter as well as turning, which
    // looks like a beat seen from the side: the 44-unit front wing shrinks to about 33.
    float flap = wingFrame ? 0.55f : 0.0f;
    // Hind wings first, then the big front wings, all from the thorax.
    paintWing(c, thorax + Vec2{2 * s, 2 * s}, 26 * s * (1 - flap * 0.3f), 7 * s, -pi / 2 + 0.9f - flap * 0.2f,
              hex(0xbfe8ff));
    paintWing(c, thorax, 44 * s * (1 - flap * 0.45f), 12 * s, -pi / 2 + 0.25f + flap * 0.2f, hex(0xbfe8ff));
    paintWing(c, thorax + Vec2{-2 * s, 0}, 40 * s * (1 - flap * 0.45f), 11 * s, -pi / 2 - 0.2f + flap * 0.35f,
              hex(0xd9f2ff));
    // Long curved abdomen with three trailing filaments.
    std::vector<Vec2> spine = bezierPoints(thorax, thorax + Vec2{18 * s, 6 * s}, thorax + Vec2{30 * s, 10 * s},
                                           thorax + Vec2{44 * s, 2 * s}, 16);
    // The filaments start from the last spine point, so they follow the abdomen if its curve is
    // changed.
    Vec2 end = spine.back();
    for (float a : {-0.5f, -0.2f, 0.1f}) {
        Shape tail = bezier(end, end + Vec2{8 * s, -4 * s}, polar(end, 14 * s, a - 0.3f), polar(end, 22 * s, a - 0.6f),
                            1.0f * s, 0.4f * s);
        c.fill(tail, withAlpha(ink, 0.85f));
    }
    Shape abdomen = taperedPath(spine, 5.5f * s, 2 * s);
    Shape chest = ellipse(thorax, 8 * s, 6.5f * s);
    Vec2 head = thorax + Vec2{-10 * s, -2 * s};
    Shape headShape = circle(head, 6 * s);
    // Joining abdomen, chest and head gives them one outline and one gradient, with no ink lines
    // between the parts.
    Shape all = unite(unite(abdomen, chest), headShape);
    c.fill(inflate(all, 1.8f * s), ink);
    c.fill(all, linear({0, thorax.y - 8 * s}, {0, thorax.y + 10 * s}, lighter(body, 0.4f), bodyDark));
    // Starts at the fourth point and stops before the last one, taking every second point, so that
    // the rings stay apart and off the tip.
    for (size_t i = 3; i < spine.size() - 1; i += 2) {
        Vec2 p = spine[i];
        // Intersecting the circle with its own outline keeps just the inner half of the line.
        c.fill(intersect(circle(p, 6 * s), outlineOf(circle(p, 6 * s), 0.7f * s)), withAlpha(bodyDark, 0.7f));
    }
    c.fill(ellipse(thorax + Vec2{-2 * s, -2.5f * s}, 4 * s, 2 * s), withAlpha(white, 0.6f), 1.5f);
    c.fill(circle(head + Vec2{-2 * s, -1 * s}, 3.2f * s), hex(0x1a1a22));
    c.fill(circle(head + Vec2{-3 * s, -2.2f * s}, 1.1f * s), white);
    for (float a : {-0.3f, 0.2f})
        c.fill(capsule(head + Vec2{-4 * s, -3 * s}, polar(head, 16 * s, pi + a - 0.9f), 0.6f * s), ink);
    for (float x : {-4.0f, 0.0f, 4.0f})
        c.fill(capsule(thorax + Vec2{x * s, 5 * s}, thorax + Vec2{(x - 4) * s, 13 * s}, 0.7f * s), ink);
}

}  // namespace

void drawMayfly(Canvas& c, int wingFrame) {
    Canvas design(128, 128);
    paintMayfly(design, wingFrame);
    // The design is painted at 128 units, recentred on a second canvas of that size, then scaled
    // to the target, so paintMayfly need not know the final size.
    float k = c.width() / 128.0f;
    // Moves the body's middle to the picture's middle and enlarges it.
    Canvas moved(128, 128);
    // The insect is drawn off centre. At scale 1.25 this placement brings design point (76, 50) to
    // the middle: 12 units right of centre times 1.25 is the 15 subtracted from x.
    moved.drawTransformed(design, {64 - 12 * 1.25f, 64 + 14 * 1.25f}, 1.25f, 0);
    c.drawTransformed(moved, {c.width() * 0.5f, c.height() * 0.5f}, k, 0);
}

void drawMayflySheet(Canvas& c) {
    for (int frame = 0; frame < 2; ++frame) {
        Canvas one(128, 128);
        drawMayfly(one, frame);
        // The frames sit side by side, centred at one quarter and three quarters of the width. The
        // scale comes from the height, so the sheet should be twice as wide as it is high: at 256
        // by 128 the centres are x 64 and 192.
        c.drawTransformed(one, {c.width() * (frame + 0.5f) / 2, c.height() * 0.5f}, c.height() / 128.0f, 0);
    }
}

// Both sizes share one drawing and differ in colour alone; the size on screen is not decided here.
void drawDragonfly(Canvas& c, bool big) {
    float s = c.width() / 256.0f;
    Color bodyLight = big ? hex(0x7ff0ff) : hex(0xffc46a);
    Color bodyMid = big ? hex(0x1fa8d8) : hex(0xf26a2e);
    Color bodyDark = big ? hex(0x0b4f8a) : hex(0x9a2a18);
    Color wingTint = big ? hex(0x9fe6ff) : hex(0xffd9a0);
    Color ink = big ? hex(0x0b2a44) : hex(0x4a1a10);
    Vec2 thorax{128 * s, 92 * s};
    c.shadow(capsule(thorax, {128 * s, 230 * s}, 10 * s), {8 * s, 12 * s}, 8 * s, withAlpha(black, 0.2f));
    for (float side : {-1.0f, 1.0f}) {
        // For the left side, pi plus 0.22 is the mirror image of -0.22, so both front wings rise
        // by the same amount. The back pair uses the opposite sign and slopes down. Wings come
        // before the body, which covers their roots.
        paintWing(c, thorax + Vec2{side * 4 * s, -6 * s}, 104 * s, 17 * s, side < 0 ? pi + 0.22f : -0.22f, wingTint);
        paintWing(c, thorax + Vec2{side * 4 * s, 8 * s}, 96 * s, 19 * s, side < 0 ? pi - 0.28f : 0.28f, wingTint);
    }
    // The abdomen starts 14 units below the thorax centre, inside the chest ellipse, so the two
    // join without a gap.
    std::vector<Vec2> spine{thorax + Vec2{0, 14 * s}, {128 * s, 150 * s}, {128 * s, 236 * s}};
    Shape abdomen = taperedPath(spine, 12 * s, 6 * s);
    Shape chest = ellipse(thorax, 19 * s, 23 * s);
    Vec2 head = thorax + Vec2{0, -28 * s};
    Shape eyes = unite(circle(head + Vec2{-12 * s, 0}, 15 * s), circle(head + Vec2{12 * s, 0}, 15 * s));
    Shape all = unite(unite(abdomen, chest), eyes);
    c.fill(inflate(all, 3 * s), ink);
    // The eyes are left out of this fill because they get their own gradient below, on circles
    // slightly smaller than the ones outlined here, which leaves a dark rim.
    c.fill(unite(abdomen, chest), linear({118 * s, 0}, {138 * s, 0}, {{0, bodyMid}, {0.4f, bodyLight}, {1, bodyDark}}));
    for (int i = 0; i < 8; ++i) {
        float y = 124 * s + i * 14 * s;
        // The bands are wider than the abdomen and are trimmed to it, so they follow its taper.
        // The eight of them run from y 124 to 222, short of the tail end at 236.
        c.fill(intersect(capsule({110 * s, y}, {146 * s, y}, 1.8f * s), abdomen), withAlpha(ink, 0.8f));
        c.fill(intersect(ellipse({124 * s, y + 6 * s}, 3 * s, 4 * s), abdomen), withAlpha(white, 0.45f), 2);
    }
    c.fill(intersect(ellipse(thorax + Vec2{-5 * s, -4 * s}, 5 * s, 10 * s), chest), withAlpha(white, 0.5f), 3);
    for (float side : {-1.0f, 1.0f}) {
        Vec2 e = head + Vec2{side * 12 * s, 0};
        c.fill(circle(e, 14 * s), radial(e + Vec2{-4 * s, -5 * s}, 18 * s, lighter(bodyLight, 0.4f), bodyDark));
        c.fill(circle(e + Vec2{-4 * s, -5 * s}, 4.5f * s), withAlpha(white, 0.9f));
        c.fill(circle(e + Vec2{4 * s, 4 * s}, 1.8f * s), withAlpha(white, 0.6f));
    }
}

}  // namespace art
