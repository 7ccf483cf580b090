// The frog: seen from above while hopping, from the front in the bonus game, and its tongue.
#include "noise.h"
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

// Reflects across the centre line of the 256-unit design square, so x 150 becomes 106. It works on
// unscaled design coordinates only.
Vec2 mirror(Vec2 p) { return {256 - p.x, p.y}; }

// Fans three rounded toes around the direction angle, at minus spread, zero and plus spread. The
// larger circle at the base hides the joint where they meet the limb.
Shape toes(Vec2 base, float angle, float spread, float len, float r) {
    Shape all = circle(base, r * 1.2f);
    for (int i = -1; i <= 1; ++i) {
        Vec2 tip = polar(base, len, angle + i * spread);
        all = unite(all, unite(capsule(base, tip, r * 0.55f), circle(tip, r)));
    }
    return all;
}

float angleOf(Vec2 from, Vec2 to) { return std::atan2(to.y - from.y, to.x - from.x); }

// A limb as a jointed path ending in three round toes; given for the right side.
Shape limb(const std::vector<Vec2>& joints, float r0, float r1, float toeLen, float toeR, bool right) {
    // The joints are copied first because mirroring for the left side changes the points in place.
    std::vector<Vec2> j = joints;
    if (!right)
        for (Vec2& p : j) p = mirror(p);
    // The last two joints give the direction of the toes, so a path needs at least two points.
    // Taking them after mirroring makes a left foot point outwards to the left without a separate
    // angle.
    Vec2 end = j.back(), before = j[j.size() - 2];
    return unite(taperedPath(j, r0, r1), toes(end, angleOf(before, end), 0.5f, toeLen, toeR));
}

// Legs folded at the sides of a sitting frog: thighs along the back, feet turned forward.
std::vector<Shape> sittingLegs() {
    std::vector<Shape> legs;
    for (bool right : {false, true}) {
        float side = right ? 1.0f : -1.0f;
        // Unlike the feet, the thigh does not pass through limb, so its side is set by sign:
        // centre x is 82 on the left and 174 on the right, with opposite tilts.
        Vec2 thighC{128 + side * 46, 184};
        Shape thigh = rotated(ellipse(thighC, 24, 36), thighC, side * -0.45f);
        Shape foot = limb({{168, 214}, {196, 212}, {214, 188}}, 10, 7, 18, 6, right);
        // Thigh and foot become one shape because paintFrogTopView outlines each list entry
        // separately; as two entries they would have an ink line between them.
        legs.push_back(unite(thigh, foot));
        legs.push_back(limb({{150, 128}, {184, 122}, {192, 98}}, 10, 7, 13, 5, right));
    }
    return legs;
}

// Legs stretched out in mid-hop: back legs kicked out behind, front legs reaching ahead.
std::vector<Shape> jumpingLegs() {
    std::vector<Shape> legs;
    for (bool right : {false, true}) {
        // Smaller y is towards the head: this back leg runs down to y 232, while the front leg
        // below it runs up to y 42.
        legs.push_back(limb({{156, 168}, {178, 200}, {184, 220}, {192, 232}}, 20, 8, 15, 6, right));
        legs.push_back(limb({{156, 96}, {170, 72}, {172, 42}}, 11, 7, 12, 5, right));
    }
    return legs;
}

// Paints from the ground up: shadow, outline, legs, then the body over the leg roots, then
// markings and eyes. The legs are in fixed design coordinates, so changing b or bodyRy also means
// checking that they still meet the body.
void paintFrogTopView(Canvas& c, Vec2 b, float bodyRy, const std::vector<Shape>& legs) {
    const FrogColors k = tintableFrog();
    Paint legPaint = rimShade(linear({0, 40}, {0, 250}, k.light, k.mid), withAlpha(k.shade, 0.9f), 7);
    Paint bodyPaint = rimShade(radial(b + Vec2{-14, -30}, 120, {{0, white}, {0.45f, k.light}, {1, k.mid}}),
                               withAlpha(k.shade, 0.9f), 12);
    Vec2 headC = b + Vec2{0, -bodyRy * 0.72f};
    Vec2 eyeL = headC + Vec2{-30, -14}, eyeR = headC + Vec2{30, -14};
    Shape body = unite(ellipse(b, 54, bodyRy), ellipse(headC, 50, 36));
    // The eye bumps are kept out of body, which later clips the back patches, but belong to whole
    // so that head and eyes share one outline.
    Shape whole = unite(body, unite(circle(eyeL, 20), circle(eyeR, 20)));
    Shape silhouette = whole;
    for (const Shape& l : legs) silhouette = unite(silhouette, l);
    c.shadow(silhouette, {3, 6}, 8, withAlpha(black, 0.25f));
    // The thick outline of the joined silhouette goes down first. The thinner lines around single
    // legs and the body then mark where parts overlap.
    c.fill(inflate(silhouette, 4), k.ink);
    for (const Shape& l : legs) {
        c.fill(inflate(l, 2.5f), withAlpha(k.ink, 0.9f));
        c.fill(l, legPaint);
    }
    c.fill(inflate(whole, 2.5f), k.ink);
    c.fill(whole, bodyPaint);
    // Darker patches along the back read well once the frog is tinted.
    Random rnd(7);
    for (int i = 0; i < 7; ++i) {
        // The seed is constant and y scales with bodyRy, so both poses take the same draws. Adding
        // or reordering a draw changes the patches that follow.
        Vec2 p = b + Vec2{rnd.range(-34, 34), rnd.range(-bodyRy * 0.35f, bodyRy * 0.75f)};
        float r = rnd.range(6, 11);
        // Clipping to the body shrunk by 6 leaves the shaded rim free of patches.
        c.fill(intersect(ellipse(p, r, r * 0.8f), inflate(body, -6)), withAlpha(k.shade, 0.55f), 2);
    }
    for (float side : {-1.0f, 1.0f}) {
        Shape ridge = bezier(headC + Vec2{side * 22, 6}, b + Vec2{side * 32, -20}, b + Vec2{side * 34, 20},
                             b + Vec2{side * 22, bodyRy * 0.72f}, 3, 1.5f);
        c.fill(ridge, withAlpha(k.shade, 0.45f), 2);
    }
    c.fill(ellipse(b + Vec2{-16, -bodyRy * 0.3f}, 16, 26), withAlpha(white, 0.7f), 14);
    // Eyes bulge up from the head, looking forward.
    for (Vec2 e : {eyeL, eyeR}) {
        c.fill(circle(e, 15), radial(e + Vec2{-5, -6}, 20, white, hex(0xd8dcda)));
        c.stroke(circle(e, 15), 2.5f, k.ink);
        c.fill(ellipse(e + Vec2{0, -3}, 8, 10), radial(e + Vec2{-2, -5}, 10, hex(0x2d3140), hex(0x0a0b10)));
        c.fill(circle(e + Vec2{-4, -7}, 3.6f), white);
        c.fill(circle(e + Vec2{3, 1}, 1.6f), withAlpha(white, 0.8f));
    }
    c.fill(circle(headC + Vec2{-7, -28}, 2.2f), withAlpha(k.ink, 0.85f));
    c.fill(circle(headC + Vec2{7, -28}, 2.2f), withAlpha(k.ink, 0.85f));
}

}  // namespace

void drawFrogTop(Canvas& c, bool jumping) {
    Canvas art(256, 256);
    // The leaping body is longer and centred; the sitting one is shorter and 18 units lower. Both
    // are painted at 256 units and scaled afterwards, which is why the painter holds plain
    // numbers.
    if (jumping) paintFrogTopView(art, {128, 128}, 68, jumpingLegs());
    else paintFrogTopView(art, {128, 146}, 58, sittingLegs());
    c.drawTransformed(art, {c.width() * 0.5f, c.height() * 0.5f}, c.width() / 256.0f, 0);
}

void drawFrogShadow(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    // The ellipse stays well inside the picture to leave room for the blur: at 128 by 64 its radii
    // are about 41 and 17.
    c.shadow(ellipse({w / 2, h / 2}, w * 0.32f, h * 0.26f), {0, 0}, h * 0.16f, withAlpha(hex(0x05202a), 0.55f));
}

void drawFrogFront(Canvas& c) {
    float s = c.width() / 256.0f;
    paintFrogFront(c, {128 * s, 92 * s}, 74 * s, tintableFrog(), true);
}

void drawTongue(Canvas& c) {
    float w = float(c.width()), h = float(c.height());
    float r = w * 0.3f, tipR = w * 0.4f;
    // The strip runs past the bottom edge so its lower rounding is cut off and the tongue leaves
    // the picture at full width. At 64 by 256 it ends at y 275 and the rounding starts near 262.
    Shape strip = unite(roundRect({w / 2 - r * 0.7f, tipR, w / 2 + r * 0.7f, h + r}, r * 0.7f),
                        ellipse({w / 2, tipR + 2}, tipR, tipR * 0.9f));
    // The gradient spans the wider tip, so the dark end colours show at the tip's sides and the
    // narrower strip takes the middle part.
    Paint across = linear({w / 2 - tipR, 0}, {w / 2 + tipR, 0},
                          {{0, hex(0xc23a5c)},
                           {0.35f, hex(0xff8fae)},
                           {0.5f, hex(0xffa6c0)},
                           {0.65f, hex(0xff7fa2)},
                           {1, hex(0xc23a5c)}});
    c.fill(inflate(strip, 2.5f), hex(0x7a1f3a));
    c.fill(strip, rimShade(across, withAlpha(hex(0xb02e50), 0.8f), 4));
    c.fill(capsule({w / 2, tipR * 1.2f}, {w / 2, h}, 1.6f), withAlpha(hex(0xb02e50), 0.6f));
    c.fill(ellipse({w / 2 - tipR * 0.35f, tipR * 0.65f}, tipR * 0.3f, tipR * 0.2f), withAlpha(white, 0.6f), 3);
}

void drawColorSwatch(Canvas& c) {
    float s = c.width() / 128.0f;
    const FrogColors k = tintableFrog();
    Vec2 o{64 * s, 66 * s};
    c.shadow(circle(o, 58 * s), {0, 3 * s}, 4 * s, withAlpha(black, 0.3f));
    // The ink disc is 4 design units larger than the one painted over it, which leaves the dark
    // rim.
    c.fill(circle(o, 58 * s), k.ink);
    // A darker disc so the light frog head stands out after tinting.
    c.fill(circle(o, 54 * s), radial(o + Vec2{-14 * s, -18 * s}, 90 * s, k.mid, darker(k.shade, 0.25f)));
    c.fill(ring(o, 50 * s, 1.5f * s), withAlpha(white, 0.5f));
    paintFrogFront(c, o + Vec2{0, 8 * s}, 40 * s, k, false);
}

}  // namespace art
