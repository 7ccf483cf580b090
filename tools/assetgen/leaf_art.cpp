// Lotus leaves the frog hops across, in four looks.
#include "palette.h"
#include "parts.h"
#include "pictures.h"

namespace art {

namespace {

// Light comes from the upper left: the bright spot sits there and the soft shadow falls to the
// lower right.
void paintDewDrop(Canvas& c, Vec2 o, float r) {
    c.fill(ellipse(o + Vec2{r * 0.35f, r * 0.45f}, r, r * 0.8f), withAlpha(palette::leafDeep, 0.35f), r * 0.5f);
    c.fill(circle(o, r), radial(o + Vec2{r * 0.3f, r * 0.3f}, r * 1.2f, withAlpha(hex(0xe8fff0), 0.35f),
                                withAlpha(hex(0x2d7a3a), 0.55f)));
    // The line is never thinner than one pixel, so a drop of radius 5 gets 1 and not 0.5.
    c.stroke(circle(o, r), std::max(1.0f, r * 0.1f), withAlpha(hex(0x1d5a2a), 0.45f));
    c.fill(ellipse(o + Vec2{-r * 0.35f, -r * 0.4f}, r * 0.32f, r * 0.22f), withAlpha(white, 0.95f), 1.5f);
    c.fill(circle(o + Vec2{r * 0.4f, r * 0.45f}, r * 0.12f), withAlpha(white, 0.6f));
}

}  // namespace

void drawLeaf(Canvas& c, int variant) {
    float s = c.width() / 256.0f;
    Vec2 o{124 * s, 122 * s};
    float r = 112 * s;
    struct Look {
        Color tone;
        float notch;
        uint32_t seed;
    };
    const Look looks[] = {{palette::leaf, -0.6f, 3},
                          {hex(0x86c43e), 2.2f, 5},
                          {hex(0x58b040), 0.9f, 8},
                          {hex(0x3f9a3a), -2.4f, 11}};
    // Out-of-range variants take the nearest look: -1 gives the first and 9 the last.
    const Look& look = looks[std::clamp(variant, 0, 3)];
    // The leaf must be painted before its flower or drops, which lie on top. Their offsets are
    // taken from the leaf centre and scaled with s, so they keep their places at any picture size.
    paintLotusLeaf(c, o, r, look.notch, look.tone, look.seed);
    if (variant == 2) paintLotusFlower(c, o + Vec2{-34 * s, 30 * s}, 36 * s, 0.3f);
    if (variant == 3) {
        paintDewDrop(c, o + Vec2{30 * s, 26 * s}, 11 * s);
        paintDewDrop(c, o + Vec2{-40 * s, -18 * s}, 7 * s);
        paintDewDrop(c, o + Vec2{6 * s, 58 * s}, 5 * s);
    }
    if (variant == 1) paintDewDrop(c, o + Vec2{-28 * s, 40 * s}, 8 * s);
}

}  // namespace art
