/*
 * Builds pictures by stacking fills, mostly in the order shadow, dark silhouette, coloured shape,
 * highlights. That order matters, because later fills land on top of what the canvas already
 * holds. y grows downward, and most measurements are fractions of the size passed in, with pixel
 * minimums on many outlines so that small pictures keep a visible edge. Shapes are united, clipped
 * and inflated before filling, while a paint turns a position and a distance to the edge into a
 * colour.
 */
#include "parts.h"

#include "noise.h"
#include "palette.h"

namespace art {

// The ink is a whole silhouette grown by `outline`, not a ring, so a translucent `paint` would let
// it show through the shape.
void outlined(Canvas& c, const Shape& s, const Paint& paint, float outline, Color ink) {
    c.fill(inflate(s, outline), ink);
    c.fill(s, paint);
}

void paintIcon(Canvas& c, const Shape& icon, float size) {
    // The outline stops thinning at 1.5 pixels: size 100 gives 3.5, while size 40 would give 1.4
    // and is raised to 1.5.
    float line = std::max(1.5f, size * 0.035f);
    c.shadow(icon, {0, size * 0.04f}, size * 0.03f, withAlpha(black, 0.35f));
    c.fill(inflate(icon, line), withAlpha(palette::ink, 0.55f));
    Box b = icon.bounds;
    c.fill(icon, linear({0, b.y0}, {0, b.y1}, white, hex(0xe6ece8)));
}

// Fills the ellipse inscribed in `area`, cut to `within`. The fade follows `area`, so when that
// sticks out above the shape, the visible part starts already partly faded.
void gloss(Canvas& c, const Shape& within, Box area, float strength) {
    Shape band = intersect(ellipse({(area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2}, (area.x1 - area.x0) / 2,
                                   (area.y1 - area.y0) / 2),
                           within);
    c.fill(band, linear({0, area.y0}, {0, area.y1}, withAlpha(white, strength), withAlpha(white, 0.02f)));
}

void glossyDisc(Canvas& c, Vec2 o, float r, Color base) {
    c.shadow(circle(o, r * 0.96f), {0, r * 0.08f}, r * 0.08f, withAlpha(palette::pondDeep, 0.45f));
    c.fill(circle(o, r), linear({0, o.y - r}, {0, o.y + r}, darker(base, 0.25f), darker(base, 0.55f)));
    Shape face = circle(o, r * 0.88f);
    c.fill(face, rimShade(linear({0, o.y - r}, {0, o.y + r},
                                 {{0, lighter(base, 0.35f)}, {0.55f, base}, {1, darker(base, 0.18f)}}),
                          withAlpha(darker(base, 0.3f), 0.6f), r * 0.12f));
    gloss(c, face, {o.x - r * 0.66f, o.y - r * 0.86f, o.x + r * 0.66f, o.y - r * 0.02f}, 0.55f);
}

void glossyBox(Canvas& c, Box b, float r, Color base) {
    float h = b.y1 - b.y0;
    c.shadow(roundRect(b, r), {0, h * 0.06f}, h * 0.06f, withAlpha(palette::pondDeep, 0.45f));
    c.fill(roundRect(b, r), linear({0, b.y0}, {0, b.y1}, darker(base, 0.25f), darker(base, 0.55f)));
    // The rim is at least 3 pixels. With h = 100 the inset is 7 and the lower edge rises another
    // 4.2, leaving a thicker lip of 11.2 below the face.
    float inset = std::max(3.0f, h * 0.07f);
    Box inner = grow(b, -inset);
    inner.y1 -= inset * 0.6f;
    // Taking the inset off the radius keeps the inner corners parallel to the outer ones; the
    // floor of 2 covers small radii.
    Shape face = roundRect(inner, std::max(2.0f, r - inset));
    c.fill(face, rimShade(linear({0, inner.y0}, {0, inner.y1},
                                 {{0, lighter(base, 0.35f)}, {0.55f, base}, {1, darker(base, 0.15f)}}),
                          withAlpha(darker(base, 0.3f), 0.5f), h * 0.1f));
    gloss(c, face, {inner.x0 + h * 0.05f, inner.y0 - h * 0.25f, inner.x1 - h * 0.05f, inner.y0 + h * 0.42f}, 0.5f);
}

FrogColors tintableFrog() {
    return {palette::frogLight, palette::frogMid, palette::frogShade,
            hex(0xffffff),      palette::frogInk, hex(0xffc4c4, 0.45f)};
}

FrogColors greenFrog() {
    return {hex(0x9be35a), hex(0x5cbf3a), hex(0x378a2c), hex(0xf4f7c8), hex(0x1f4a22), hex(0xff7b9c, 0.75f)};
}

namespace {

// `look` shifts the pupil sideways, positive to the right. Nothing is clipped, so the pupil has to
// fit: at its lowest it reaches 0.1 + 0.64 = 0.74 of the radius.
void paintEye(Canvas& c, Vec2 o, float r, const FrogColors& k, float look) {
    c.fill(circle(o, r), radial(o + Vec2{-r * 0.3f, -r * 0.3f}, r * 1.3f, white, hex(0xdfe4e2)));
    c.stroke(circle(o, r), std::max(1.5f, r * 0.1f), withAlpha(k.ink, 0.8f));
    Vec2 pupil = o + Vec2{look * r * 0.12f, r * 0.1f};
    c.fill(ellipse(pupil, r * 0.56f, r * 0.64f), radial(pupil, r * 0.64f, hex(0x2a2d3a), hex(0x0c0d12)));
    c.fill(circle(pupil + Vec2{-r * 0.2f, -r * 0.24f}, r * 0.2f), white);
    c.fill(circle(pupil + Vec2{r * 0.22f, r * 0.22f}, r * 0.09f), withAlpha(white, 0.8f));
}

}  // namespace

// Works back to front: legs, body, belly, arms, then the head over the body. `o` stays the centre
// of the head even with a body, which reaches about 1.82 sizes below it and 1.29 to each side,
// outline included, so the canvas needs that room.
void paintFrogFront(Canvas& c, Vec2 o, float s, const FrogColors& k, bool withBody) {
    float line = std::max(2.0f, s * 0.05f);
    // Head, body and limbs share this paint, whose gradient is fixed to the head. The body's
    // centre lies about 1.47 sizes from the light point, 0.92 of the way out, so it comes out
    // darker than the face.
    Paint skin = rimShade(radial(o + Vec2{-s * 0.25f, -s * 0.5f}, s * 1.6f,
                                 {{0, k.light}, {0.6f, k.mid}, {1, k.shade}}),
                          withAlpha(k.shade, 0.7f), s * 0.14f);
    if (withBody) {
        Vec2 b = o + Vec2{0, s * 0.95f};
        // Folded back legs at the sides, behind the body.
        for (float side : {-1.0f, 1.0f}) {
            Shape thigh = ellipse(b + Vec2{side * s * 0.72f, s * 0.18f}, s * 0.42f, s * 0.36f);
            Shape foot = ellipse(b + Vec2{side * s * 0.86f, s * 0.58f}, s * 0.38f, s * 0.14f);
            // Uniting the two first gives one outline around both, with no ink line at the join.
            outlined(c, unite(thigh, foot), skin, line, k.ink);
            for (int t = 0; t < 3; ++t) {
                Vec2 toe = b + Vec2{side * s * (0.6f + 0.2f * t + 0.06f), s * 0.7f};
                outlined(c, circle(toe, s * 0.08f), solid(k.mid), line * 0.7f, k.ink);
            }
        }
        Shape body = ellipse(b, s * 0.72f, s * 0.78f);
        c.shadow(body, {0, s * 0.08f}, s * 0.1f, withAlpha(black, 0.2f));
        outlined(c, body, skin, line, k.ink);
        c.fill(ellipse(b + Vec2{0, s * 0.12f}, s * 0.46f, s * 0.55f),
               radial(b + Vec2{0, s * 0.0f}, s * 0.6f, k.belly, mix(k.belly, k.mid, 0.5f)));
        // Front arms reaching down to the hands.
        for (float side : {-1.0f, 1.0f}) {
            Shape arm = bezier(b + Vec2{side * s * 0.5f, -s * 0.3f}, b + Vec2{side * s * 0.7f, s * 0.1f},
                               b + Vec2{side * s * 0.5f, s * 0.45f}, b + Vec2{side * s * 0.36f, s * 0.66f}, s * 0.14f,
                               s * 0.1f);
            outlined(c, arm, skin, line, k.ink);
            for (int t = -1; t <= 1; ++t) {
                Vec2 toe = b + Vec2{side * s * 0.36f + t * s * 0.11f, s * 0.76f};
                outlined(c, circle(toe, s * 0.075f), solid(k.mid), line * 0.7f, k.ink);
            }
        }
    }
    Vec2 eyeL = o + Vec2{-s * 0.5f, -s * 0.52f}, eyeR = o + Vec2{s * 0.5f, -s * 0.52f};
    // The bumps are wider than the eyes, 0.38 against 0.29, which leaves a rim of skin around each
    // eye.
    Shape head = unite(ellipse(o, s, s * 0.7f), unite(circle(eyeL, s * 0.38f), circle(eyeR, s * 0.38f)));
    c.shadow(head, {0, s * 0.06f}, s * 0.08f, withAlpha(black, 0.2f));
    outlined(c, head, skin, line, k.ink);
    // Soft top light on the head.
    c.fill(intersect(ellipse(o + Vec2{-s * 0.05f, -s * 0.22f}, s * 0.62f, s * 0.3f), head), withAlpha(white, 0.35f),
           s * 0.2f);
    paintEye(c, eyeL, s * 0.29f, k, 0.6f);
    paintEye(c, eyeR, s * 0.29f, k, -0.6f);
    // Cheeks and a wide happy mouth.
    c.fill(ellipse(o + Vec2{-s * 0.66f, s * 0.2f}, s * 0.16f, s * 0.1f), k.blush, s * 0.08f);
    c.fill(ellipse(o + Vec2{s * 0.66f, s * 0.2f}, s * 0.16f, s * 0.1f), k.blush, s * 0.08f);
    // Comes after the cheeks because its ends overlap them. The ends sit 0.12 sizes below the
    // centre and the middle sags to 0.25 * 0.12 + 0.75 * 0.5 = 0.405.
    c.fill(bezier(o + Vec2{-s * 0.6f, s * 0.12f}, o + Vec2{-s * 0.3f, s * 0.5f}, o + Vec2{s * 0.3f, s * 0.5f},
                  o + Vec2{s * 0.6f, s * 0.12f}, line * 0.8f, line * 0.8f),
           k.ink);
    c.fill(circle(o + Vec2{-s * 0.12f, -s * 0.1f}, s * 0.035f), withAlpha(k.ink, 0.8f));
    c.fill(circle(o + Vec2{s * 0.12f, -s * 0.1f}, s * 0.035f), withAlpha(k.ink, 0.8f));
}

void paintLotusLeaf(Canvas& c, Vec2 o, float r, float notch, Color tone, uint32_t seed) {
    Vec2 dir{std::cos(notch), std::sin(notch)}, side{-dir.y, dir.x};
    float spread = 0.22f;
    // The half angle is 0.22 radians, so the notch opens about 25 degrees. The wedge runs to 1.56
    // radii along its axis, well past the rim, so the cut goes right through.
    Shape wedge = polygon({o + dir * (r * 0.02f), o + (dir * std::cos(spread) + side * std::sin(spread)) * (r * 1.6f),
                           o + (dir * std::cos(spread) - side * std::sin(spread)) * (r * 1.6f)});
    float round = r * 0.05f;
    // Shrinking the disc and widening the wedge by `round`, then growing the result by the same
    // amount, restores the radius and notch width but rounds the corners. For r = 100 the disc
    // goes to 95 and back to 100.
    Shape leafShape = inflate(subtract(circle(o, r - round), inflate(wedge, round)), round);
    c.shadow(leafShape, {r * 0.04f, r * 0.07f}, r * 0.07f, withAlpha(palette::pondDeep, 0.45f));
    Color light = lighter(tone, 0.35f), dark = darker(tone, 0.35f);
    // `d` is negative inside the leaf, so the rim darkening covers the outer tenth of the radius
    // and follows the notch too. The noise samples canvas positions, so moving a leaf changes its
    // mottling even with the same seed.
    Paint body = [=](Vec2 p, float d) {
        float t = length(p - o) / r;
        Color col = sampleStops({{0, light}, {0.25f, tone}, {0.85f, mix(tone, dark, 0.4f)}, {1, dark}}, t);
        float n = tileFbm({p.x / r * 4, p.y / r * 4}, 64, 3, seed) - 0.5f;
        col = mix(col, n > 0 ? lighter(col, 0.3f) : darker(col, 0.3f), std::abs(n) * 0.6f);
        float rimT = smoothstep(-r * 0.1f, 0.0f, d);
        return mix(col, darker(tone, 0.45f), rimT * 0.7f);
    };
    float line = std::max(1.5f, r * 0.03f);
    c.fill(inflate(leafShape, line), darker(tone, 0.6f));
    c.fill(leafShape, body);
    // Veins fan out from the centre, skipping the notch.
    for (int i = 0; i < 13; ++i) {
        // Thirteen veins make twelve gaps. The first lies 0.22 + 0.25 = 0.47 radians past the
        // notch direction, the last 0.47 before it, and the seventh directly opposite.
        float a = notch + spread + 0.25f + i * (2 * pi - 2 * spread - 0.5f) / 12;
        Vec2 tip = polar(o, r * 0.9f, a), mid = polar(o, r * 0.5f, a + 0.06f);
        Shape vein = intersect(taperedPath(bezierPoints(o, mid, mid, tip, 8), r * 0.028f, r * 0.008f), leafShape);
        c.fill(vein, withAlpha(lighter(tone, 0.55f), 0.55f));
    }
    // Bright rim where the light falls (upper left), darker edge opposite.
    Shape rim = intersect(outlineOf(circle(o, r * 0.9f), r * 0.045f), leafShape);
    Vec2 lightDir = normalize(Vec2{-0.6f, -0.8f});
    c.fill(
        rim,
        [=](Vec2 p, float) {
            // `k` is 1 towards the light and -1 away from it. Up to 0.1 the alpha is zero, so the
            // far side keeps the body's dark edge.
            float k = dot(normalize(p - o), lightDir);
            return withAlpha(lighter(tone, 0.7f), smoothstep(0.1f, 0.9f, k) * 0.7f);
        },
        r * 0.03f);
    c.fill(circle(o, r * 0.07f), radial(o, r * 0.07f, lighter(tone, 0.5f), tone));
}

void paintLotusFlower(Canvas& c, Vec2 o, float s, float angle) {
    c.shadow(circle(o, s * 0.8f), {s * 0.06f, s * 0.12f}, s * 0.2f, withAlpha(palette::pondDeep, 0.35f));
    auto petal = [&](float a, float len, float width) {
        Vec2 tip = polar(o, len, angle + a);
        Vec2 side = polar({0, 0}, width, angle + a + pi / 2);
        Vec2 mid = lerp(o, tip, 0.5f);
        // One curve runs out to the tip and the other back along the opposite side. `width` only
        // offsets control points and the curve reaches about half of it, so the full petal is
        // roughly `width` across.
        std::vector<Vec2> pts = bezierPoints(o, mid + side, tip + side * 0.2f, tip, 10);
        std::vector<Vec2> back = bezierPoints(tip, tip - side * 0.2f, mid - side, o, 10);
        pts.insert(pts.end(), back.begin() + 1, back.end());
        return polygon(pts);
    };
    Color outer = palette::pink, inner = palette::pinkLight;
    for (int ring = 0; ring < 3; ++ring) {
        // Rings go from the outside in, later ones on top: 8, 7 and 6 petals, with lengths of 1,
        // 0.78 and 0.56 times `s`.
        float len = s * (1.0f - ring * 0.22f), width = s * (0.42f - ring * 0.06f);
        int count = 8 - ring;
        for (int i = 0; i < count; ++i) {
            float a = 2 * pi * i / count + ring * 0.4f;
            Shape p = petal(a, len, width);
            // Must match the tip computed inside `petal`, since the gradient and the white streak
            // follow this axis.
            Vec2 tip = polar(o, len, angle + a);
            c.fill(inflate(p, s * 0.03f), withAlpha(hex(0xb0406a), 0.9f));
            c.fill(p, linear(o, tip,
                             {{0, lighter(inner, 0.3f)}, {0.6f, mix(inner, outer, 0.5f + ring * -0.15f)}, {1, outer}}));
            c.fill(intersect(capsule(lerp(o, tip, 0.25f), lerp(o, tip, 0.85f), s * 0.02f), p), withAlpha(white, 0.45f));
        }
    }
    c.fill(circle(o, s * 0.2f), radial(o, s * 0.2f, palette::sunLight, palette::orange));
    for (int i = 0; i < 8; ++i) c.fill(circle(polar(o, s * 0.12f, i * pi / 4), s * 0.03f), hex(0xc97a10));
}

void paintStar(Canvas& c, Vec2 o, float r, Color base, float angle) {
    float round = r * 0.08f;
    // Rounding grows the star, so it starts smaller: for r = 100 the points are set at 88 and end
    // at 96. The outline then adds 7, reaching slightly past `r`.
    Shape s = inflate(star(o, r - round * 1.5f, (r - round) * 0.48f, 5, angle), round);
    c.shadow(s, {0, r * 0.08f}, r * 0.08f, withAlpha(black, 0.3f));
    c.fill(inflate(s, std::max(1.5f, r * 0.07f)), darker(base, 0.55f));
    c.fill(s, radial(o + Vec2{-r * 0.2f, -r * 0.3f}, r * 1.2f,
                     {{0, lighter(base, 0.6f)}, {0.5f, base}, {1, darker(base, 0.25f)}}));
    // A faceted look: the upper-left half of each point is lighter.
    for (int i = 0; i < 5; ++i) {
        float a = angle + i * 2 * pi / 5;
        // These radii repeat the ones given to the star and must change with them. `a - pi / 5` is
        // the valley before the tip, so one half of the point is lit.
        Shape facet = polygon({o, polar(o, r - round * 1.5f, a), polar(o, (r - round) * 0.48f, a - pi / 5)});
        c.fill(intersect(facet, s), withAlpha(white, 0.22f));
    }
}

void paintTwinkle(Canvas& c, Vec2 o, float r, Color glow) {
    c.fill(circle(o, r * 0.7f), radial(o, r * 0.7f, withAlpha(glow, 0.6f), withAlpha(glow, 0)));
    Shape s = inflate(star(o, r * 0.95f, r * 0.14f, 4), r * 0.02f);
    c.fill(s, radial(o, r, white, withAlpha(glow, 0.9f)));
    c.fill(circle(o, r * 0.18f), white, r * 0.1f);
}

// The band is inset by 0.55 heights at each end, so the box must be wider than 1.1 heights. The
// tail points stick out 0.1 heights past the box, plus their outline, and need that margin.
void paintRibbon(Canvas& c, Box b, Color base) {
    float h = b.y1 - b.y0;
    float tail = h * 0.5f;
    Color dark = darker(base, 0.35f), deep = darker(base, 0.6f);
    // Tails sit lower and behind, with a V cut.
    for (float side : {-1.0f, 1.0f}) {
        float xo = side < 0 ? b.x0 : b.x1;
        float xi = xo - side * (tail * 1.8f);
        std::vector<Vec2> pts{{xi, b.y0 + h * 0.3f},
                              {xo + side * tail * 0.2f, b.y0 + h * 0.3f},
                              {xo - side * tail * 0.5f, b.y0 + h * 0.65f},
                              {xo + side * tail * 0.2f, b.y1},
                              {xi, b.y1}};
        Shape t = polygon(pts);
        c.shadow(t, {0, h * 0.05f}, h * 0.05f, withAlpha(black, 0.3f));
        c.fill(inflate(t, 2.5f), deep);
        c.fill(t, linear({0, b.y0 + h * 0.3f}, {0, b.y1}, dark, darker(base, 0.5f)));
        // Fold shadow triangle.
        float xf = xo - side * tail * 1.8f;
        // With h = 100 and the left edge at 0, this spans x from 55, the band's edge, to 90, the
        // tail's inner end, starting at the band's lower edge. The tail then seems to fold behind
        // the band.
        c.fill(polygon({{xf, b.y1 - h * 0.12f}, {xf + side * tail * 0.7f, b.y1 - h * 0.12f}, {xf, b.y1}}), deep);
    }
    Box band{b.x0 + tail * 1.1f, b.y0, b.x1 - tail * 1.1f, b.y1 - h * 0.12f};
    Shape main = roundRect(band, h * 0.08f);
    c.shadow(main, {0, h * 0.06f}, h * 0.06f, withAlpha(black, 0.3f));
    c.fill(inflate(main, 2.5f), deep);
    c.fill(main, linear({0, band.y0}, {0, band.y1}, {{0, lighter(base, 0.3f)}, {0.5f, base}, {1, dark}}));
    c.fill(intersect(roundRect({band.x0, band.y0, band.x1, band.y0 + (band.y1 - band.y0) * 0.42f}, h * 0.08f), main),
           withAlpha(white, 0.18f));
    float stitch = std::max(1.5f, h * 0.025f);
    Box in = grow(band, -h * 0.09f);
    // A dash takes 2.2 of the 5 stitches in a step. The floor of 1.5 keeps the step above zero, so
    // the loop ends even for a ribbon without height.
    for (float x = in.x0 + stitch * 2; x < in.x1 - stitch * 2; x += stitch * 5) {
        c.fill(capsule({x, in.y0}, {x + stitch * 2.2f, in.y0}, stitch * 0.5f), withAlpha(white, 0.5f));
        c.fill(capsule({x, in.y1}, {x + stitch * 2.2f, in.y1}, stitch * 0.5f), withAlpha(white, 0.5f));
    }
}

void paintTrophy(Canvas& c, Vec2 o, float s) {
    Color gold = palette::sun, dark = hex(0xb8860b), ink = hex(0x6b4a0a);
    // The circle is cut flat near its top and joined to a straight-sided lip. It ends 0.15 below
    // the centre while the stem starts at 0.1, so the overlap leaves no gap.
    Shape cup = unite(intersect(circle(o + Vec2{0, -s * 0.35f}, s * 0.5f),
                                roundRect({o.x - s, o.y - s * 0.55f, o.x + s, o.y + s}, 1)),
                      roundRect({o.x - s * 0.5f, o.y - s * 0.62f, o.x + s * 0.5f, o.y - s * 0.35f}, s * 0.04f));
    Shape handles = unite(ring(o + Vec2{-s * 0.5f, -s * 0.3f}, s * 0.22f, s * 0.06f),
                          ring(o + Vec2{s * 0.5f, -s * 0.3f}, s * 0.22f, s * 0.06f));
    Shape stem = roundRect({o.x - s * 0.09f, o.y + s * 0.1f, o.x + s * 0.09f, o.y + s * 0.4f}, s * 0.03f);
    Shape base = roundRect({o.x - s * 0.36f, o.y + s * 0.38f, o.x + s * 0.36f, o.y + s * 0.58f}, s * 0.06f);
    Shape all = unite(unite(cup, handles), unite(stem, base));
    c.shadow(all, {0, s * 0.06f}, s * 0.06f, withAlpha(black, 0.35f));
    c.fill(inflate(all, std::max(1.5f, s * 0.06f)), ink);
    c.fill(all, linear({o.x - s * 0.6f, 0}, {o.x + s * 0.6f, 0},
                       {{0, dark}, {0.35f, lighter(gold, 0.5f)}, {0.6f, gold}, {1, dark}}));
    c.fill(intersect(capsule(o + Vec2{-s * 0.25f, -s * 0.5f}, o + Vec2{-s * 0.2f, -s * 0.05f}, s * 0.05f), cup),
           withAlpha(white, 0.7f));
    paintStar(c, o + Vec2{0, -s * 0.3f}, s * 0.18f, hex(0xfff3b0));
}

void paintCrown(Canvas& c, Vec2 o, float s) {
    Color gold = palette::sun, dark = hex(0xb8860b), ink = hex(0x6b4a0a);
    Shape crown = inflate(polygon({{o.x - s * 0.62f, o.y + s * 0.4f},
                                   {o.x - s * 0.72f, o.y - s * 0.35f},
                                   {o.x - s * 0.32f, o.y - s * 0.02f},
                                   {o.x, o.y - s * 0.5f},
                                   {o.x + s * 0.32f, o.y - s * 0.02f},
                                   {o.x + s * 0.72f, o.y - s * 0.35f},
                                   {o.x + s * 0.62f, o.y + s * 0.4f}}),
                          s * 0.04f);
    Shape band = roundRect({o.x - s * 0.64f, o.y + s * 0.26f, o.x + s * 0.64f, o.y + s * 0.48f}, s * 0.05f);
    Shape all = unite(crown, band);
    // The balls sit just above the tips: -0.56 over the middle tip's -0.5, and -0.4 over the outer
    // tips' -0.35. Comparing with 0 is exact because the list holds a literal zero.
    for (float x : {-0.72f, 0.0f, 0.72f})
        all = unite(all, circle(o + Vec2{x * s, (x == 0 ? -0.56f : -0.4f) * s}, s * 0.09f));
    c.shadow(all, {0, s * 0.06f}, s * 0.06f, withAlpha(black, 0.35f));
    c.fill(inflate(all, std::max(1.5f, s * 0.06f)), ink);
    c.fill(all, linear({0, o.y - s * 0.6f}, {0, o.y + s * 0.5f}, lighter(gold, 0.45f), dark));
    // The band is already part of `all`; a second fill with its own gradient sets it off from the
    // points.
    c.fill(band, linear({0, o.y + s * 0.26f}, {0, o.y + s * 0.48f}, gold, dark));
    c.fill(circle(o + Vec2{0, s * 0.37f}, s * 0.08f),
           radial(o + Vec2{-s * 0.02f, s * 0.35f}, s * 0.1f, hex(0xff9db0), palette::red));
    c.fill(circle(o + Vec2{-s * 0.36f, s * 0.37f}, s * 0.06f),
           radial(o + Vec2{-s * 0.37f, s * 0.35f}, s * 0.07f, hex(0xa8f0ff), hex(0x2f7fd0)));
    c.fill(circle(o + Vec2{s * 0.36f, s * 0.37f}, s * 0.06f),
           radial(o + Vec2{s * 0.35f, s * 0.35f}, s * 0.07f, hex(0xb8ffb0), hex(0x2f9a3a)));
    c.fill(intersect(ellipse(o + Vec2{-s * 0.1f, -s * 0.05f}, s * 0.45f, s * 0.12f), crown), withAlpha(white, 0.35f));
}

}  // namespace art
