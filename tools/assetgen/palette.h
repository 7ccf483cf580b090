/*
 * Defines the shared colours as inline constants, so every source file that includes the header
 * uses the same objects, and a change here recolours each picture that names the tone.
 */
#pragma once
// The colours every picture draws from, so the game looks of one piece.
#include "color.h"

namespace art::palette {

inline const Color ink = hex(0x233127);  // outlines
// The four leaf tones run from lightest to darkest; gradients pair the first two, and outlines
// take the darker ones.
inline const Color leafLight = hex(0x9fdc5a);
inline const Color leaf = hex(0x5fb83a);
inline const Color leafDark = hex(0x2f7a2c);
inline const Color leafDeep = hex(0x1d5326);
inline const Color pondLight = hex(0x5fd0cf);
inline const Color pond = hex(0x23a3b3);
inline const Color pondDark = hex(0x0f6f8a);
inline const Color pondDeep = hex(0x0b4a66);
inline const Color sun = hex(0xffd23f);
inline const Color sunLight = hex(0xfff1a8);
inline const Color orange = hex(0xff9a2e);
inline const Color red = hex(0xef4b4b);
inline const Color redDark = hex(0xa8263a);
inline const Color pink = hex(0xff8fb8);
inline const Color pinkLight = hex(0xffd3e3);
inline const Color cream = hex(0xfff4d8);
inline const Color wood = hex(0xd99a5b);
inline const Color woodDark = hex(0x8a5430);
inline const Color sky = hex(0x6cc7ff);
inline const Color violet = hex(0x9b6bff);
// The channels of each frog grey lie within five steps of one another, so the hue is left to the
// tint.
inline const Color frogLight = hex(0xf7f7f5);  // tintable frog: light greys
inline const Color frogMid = hex(0xd4d6d2);
inline const Color frogShade = hex(0xa3a6a1);
inline const Color frogInk = hex(0x3a3d3a);

}  // namespace art::palette
