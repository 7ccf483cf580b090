#pragma once
// Pieces several pictures share: glossy buttons, icons, the frog face, lotus leaves and flowers.
#include "canvas.h"

namespace art {

// Dark outline around the shape, then the shape itself.
void outlined(Canvas& c, const Shape& s, const Paint& paint, float outline, Color ink);
// White icon with a soft dark outline and drop shadow, as laid on the buttons.
void paintIcon(Canvas& c, const Shape& icon, float size);
void glossyDisc(Canvas& c, Vec2 centre, float radius, Color base);
void glossyBox(Canvas& c, Box box, float radius, Color base);
// Shine band across the upper part of a shape.
void gloss(Canvas& c, const Shape& within, Box area, float strength = 0.5f);

struct FrogColors {
    Color light, mid, shade, belly, ink, blush;
};
FrogColors tintableFrog();
FrogColors greenFrog();
// Frog seen from the front; `size` is the half width of the head.
void paintFrogFront(Canvas& c, Vec2 centre, float size, const FrogColors& k, bool withBody);

// Lotus leaf seen from above with its notch pointing along `notchAngle`.
void paintLotusLeaf(Canvas& c, Vec2 centre, float radius, float notchAngle, Color tone, uint32_t seed);
void paintLotusFlower(Canvas& c, Vec2 centre, float size, float angle);
void paintStar(Canvas& c, Vec2 centre, float radius, Color base, float angle = -pi / 2);
// Four-pointed twinkle, soft glow with a bright core.
void paintTwinkle(Canvas& c, Vec2 centre, float radius, Color glow);
// A ribbon banner with folded tails, filling `box`.
void paintRibbon(Canvas& c, Box box, Color base);
void paintTrophy(Canvas& c, Vec2 centre, float size);
void paintCrown(Canvas& c, Vec2 centre, float size);

}  // namespace art
