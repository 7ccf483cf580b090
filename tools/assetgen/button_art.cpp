// Buttons: the three jump pads, menu buttons with icons, the check mark and list arrows.
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

// A chunky arrow pointing up, centred on `o`; `s` is its half height.
Shape upArrow(Vec2 o, float s) {
    // The head is shrunk by the same 0.08 s that the last inflate adds back, so it ends near its
    // drawn size while the shaft gains 0.08 s on each side: its half width goes from 0.34 s to
    // 0.42 s.
    Shape head = polygon({o + Vec2{0, -s}, o + Vec2{s * 0.9f, -s * 0.05f}, o + Vec2{-s * 0.9f, -s * 0.05f}});
    Shape shaft = roundRect({o.x - s * 0.34f, o.y - s * 0.2f, o.x + s * 0.34f, o.y + s}, s * 0.12f);
    return inflate(unite(inflate(head, -s * 0.08f), shaft), s * 0.08f);
}

Shape circularArrow(Vec2 o, float r) {
    // With y pointing down, the gap runs clockwise from almost straight up (-1.55) to the upper
    // right (-0.55). The polygon that cuts it reaches out to 2 r, well past the band's outer edge
    // at 1.2 r.
    float band = r * 0.2f, gapStart = -1.55f, gapEnd = -0.55f;
    Shape arc = subtract(ring(o, r, band),
                         polygon({o, polar(o, r * 2, gapStart), polar(o, r * 2, (gapStart + gapEnd) / 2),
                                  polar(o, r * 2, gapEnd)}));
    // The head sits where the arc ends and points on round into the gap.
    Vec2 end = polar(o, r, gapStart), along{-std::sin(gapStart), std::cos(gapStart)}, out = normalize(end - o);
    // The tip goes 0.55 r forward, plus 0.05 r of growth, into a gap about 1 r long, so the circle
    // stays open. The base starts 0.05 r back to overlap the arc and is wider than the band: 0.5 r
    // to each side against 0.2 r.
    Shape head = inflate(polygon({end + along * (r * 0.55f), end + out * (r * 0.5f) - along * (r * 0.05f),
                                  end - out * (r * 0.5f) - along * (r * 0.05f)}),
                         r * 0.05f);
    return unite(arc, head);
}

Shape speaker(Vec2 o, float s) {
    Shape box = roundRect({o.x - s * 0.62f, o.y - s * 0.26f, o.x - s * 0.22f, o.y + s * 0.26f}, s * 0.06f);
    // The cone starts at -0.32 s, inside the box that ends at -0.22 s, so the two join without a
    // gap.
    Shape cone = polygon({o + Vec2{-s * 0.32f, -s * 0.26f}, o + Vec2{s * 0.12f, -s * 0.62f},
                          o + Vec2{s * 0.12f, s * 0.62f}, o + Vec2{-s * 0.32f, s * 0.26f}});
    return inflate(unite(box, cone), s * 0.06f);
}

// `width` is the capsules' radius, so each arm is twice that thick.
Shape cross(Vec2 o, float s, float width) {
    return unite(capsule(o + Vec2{-s, -s}, o + Vec2{s, s}, width), capsule(o + Vec2{-s, s}, o + Vec2{s, -s}, width));
}

Shape checkMark(Vec2 o, float s, float width) {
    return taperedPath({o + Vec2{-s * 0.8f, 0}, o + Vec2{-s * 0.25f, s * 0.55f}, o + Vec2{s * 0.85f, -s * 0.6f}}, width,
                       width);
}

}  // namespace

void drawPad(Canvas& c, int direction) {
    float s = c.width() / 256.0f;
    Vec2 o{128 * s, 124 * s};
    // With the centre at 124, the shadow's edge reaches 124 + 8 + 116 = 248 of 256 units, which
    // leaves 8 below it for the blur.
    c.shadow(circle(o, 116 * s), {0, 8 * s}, 8 * s, withAlpha(palette::pondDeep, 0.5f));
    c.fill(circle(o, 118 * s), darker(palette::orange, 0.45f));
    c.fill(circle(o, 114 * s), linear({0, o.y - 114 * s}, {0, o.y + 114 * s}, palette::sunLight, palette::orange));
    glossyDisc(c, o, 96 * s, palette::leaf);
    // The shape turns, its drop shadow keeps falling downwards.
    paintIcon(c, rotated(upArrow(o + Vec2{0, 4 * s}, 54 * s), o + Vec2{0, 4 * s}, direction * pi / 2), 128 * s);
}

void drawRestartButton(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    glossyBox(c, {8, 6, w - 8, h - 12}, h * 0.3f, palette::orange);
    paintIcon(c, circularArrow({w / 2, h * 0.46f}, h * 0.28f), h);
}

void drawStartButton(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    glossyBox(c, {10, 8, w - 10, h - 16}, h * 0.36f, palette::leaf);
    // The triangle's centroid lies about 0.117 r, or 0.035 h, left of `o`. Moving `o` right by
    // 0.04 h therefore balances the triangle on the button's middle.
    Vec2 o{w / 2 + h * 0.04f, h * 0.45f};
    float r = h * 0.3f;
    Shape play = inflate(polygon(
                             {o + Vec2{-r * 0.6f, -r * 0.85f}, o + Vec2{r * 0.85f, 0}, o + Vec2{-r * 0.6f, r * 0.85f}}),
                         r * 0.1f);
    paintIcon(c, play, h);
    paintTwinkle(c, {w * 0.14f, h * 0.3f}, h * 0.09f, palette::sunLight);
    paintTwinkle(c, {w * 0.86f, h * 0.62f}, h * 0.07f, palette::sunLight);
}

// The icon's place and size are measured in button heights, so a wider button only adds room to
// its right.
void drawRankButton(Canvas& c, bool best) {
    float w = float(c.width()), h = float(c.height());
    glossyBox(c, {8, 6, w - 8, h - 12}, h * 0.3f, best ? hex(0xd9437a) : hex(0x3f8fe0));
    // The icon on the left; the scene writes the board's name on the right.
    if (best) paintCrown(c, {h * 0.5f, h * 0.47f}, h * 0.3f);
    else paintTrophy(c, {h * 0.5f, h * 0.45f}, h * 0.34f);
}

void drawCloseButton(Canvas& c) {
    float s = c.width() / 128.0f;
    glossyDisc(c, {64 * s, 60 * s}, 54 * s, palette::red);
    paintIcon(c, cross({64 * s, 60 * s}, 18 * s, 8 * s), 128 * s);
}

void drawUploadButton(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    glossyBox(c, {8, 6, w - 8, h - 12}, h * 0.3f, palette::pond);
    // The cloud on the left; the scene writes what the button does on the right.
    Vec2 o{h * 0.62f, h * 0.47f};
    float s = h * 0.3f;
    // The bar gives the cloud a flat base: its bottom at 0.65 s meets the lowest point of the left
    // circle (0.15 + 0.5) and nearly that of the right one (0.12 + 0.52).
    Shape cloud = unite(unite(circle(o + Vec2{-s * 0.7f, s * 0.15f}, s * 0.5f),
                              circle(o + Vec2{0, -s * 0.2f}, s * 0.72f)),
                        unite(circle(o + Vec2{s * 0.75f, s * 0.12f}, s * 0.52f),
                              roundRect({o.x - s * 0.9f, o.y, o.x + s * 0.95f, o.y + s * 0.65f}, s * 0.3f)));
    paintIcon(c, cloud, h);
    Shape arrow = upArrow(o + Vec2{0, s * 0.1f}, s * 0.48f);
    // Filled with the button's own colour over the white cloud, the arrow looks cut out of it. The
    // smaller, darker fill on top leaves a thin rim of that colour.
    c.fill(arrow, palette::pond);
    c.fill(inflate(arrow, -s * 0.05f), darker(palette::pond, 0.15f));
}

void drawSoundButton(Canvas& c, bool on) {
    float s = c.width() / 128.0f;
    Vec2 o{64 * s, 60 * s};
    glossyDisc(c, o, 54 * s, on ? palette::leaf : hex(0x8f9aa3));
    Vec2 so = o + Vec2{-8 * s, 0};
    Shape icon = speaker(so, 30 * s);
    if (on) {
        // This wedge opens about 40 degrees above and below the horizontal and turns the two rings
        // into sound waves. It must reach past the outer ring, whose far edge is at 6 + 30 + 3.6 =
        // 39.6 units against the wedge's 60.
        Shape right = polygon({so, so + Vec2{60 * s, -50 * s}, so + Vec2{60 * s, 50 * s}});
        icon = unite(icon, intersect(ring(so + Vec2{6 * s, 0}, 18 * s, 3.6f * s), right));
        icon = unite(icon, intersect(ring(so + Vec2{6 * s, 0}, 30 * s, 3.6f * s), right));
    } else {
        icon = unite(icon, cross(so + Vec2{30 * s, 0}, 8 * s, 4 * s));
    }
    // The waves or the cross are already united with the speaker, so the outline and shadow go
    // round one shape and do not overlap its parts.
    paintIcon(c, icon, 128 * s);
}

void drawCheck(Canvas& c) {
    float s = c.width() / 64.0f;
    Shape mark = checkMark({32 * s, 33 * s}, 22 * s, 6 * s);
    c.shadow(mark, {0, 2 * s}, 2 * s, withAlpha(black, 0.35f));
    // The rim is the mark grown by 3 units, so it has to be painted before the mark itself.
    c.fill(inflate(mark, 3 * s), palette::leafDeep);
    c.fill(mark, linear({0, 10 * s}, {0, 56 * s}, white, hex(0xdff5d0)));
}

void drawArrowButton(Canvas& c, bool up) {
    float s = c.width() / 64.0f;
    Vec2 o{32 * s, 30 * s};
    glossyDisc(c, o, 27 * s, palette::sun);
    Vec2 a = o + Vec2{0, up ? -6 * s : 6 * s};
    // Flipping `dy` along with the shift of `a` makes the two chevrons mirror images about the
    // disc's centre. Pointing up, the tip is at -6 - 3 = -9 and the ends at -6 + 8 = 2; pointing
    // down, they are at 9 and -2.
    float dy = up ? 1.0f : -1.0f;
    Shape chevron = taperedPath({a + Vec2{-11 * s, 8 * s * dy}, a + Vec2{0, -3 * s * dy}, a + Vec2{11 * s, 8 * s * dy}},
                                4 * s, 4 * s);
    paintIcon(c, chevron, 64 * s);
}

}  // namespace art
