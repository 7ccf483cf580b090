#pragma once
// A folded ground quad cut where a repeating picture on it (its own, or the layer's) starts a new copy,
// so that each piece reads one copy of each: its page coordinates then follow from its corners, and the
// ground's shader reads both pictures with no wrapping of its own, which a software renderer feels at
// every pixel of the screen.
#include <vector>

#include "engine/platform/gles2/draw_plan.h"

namespace engine {

// More copies than this across a view are not folded (see foldable); none of the game's come close.
constexpr int kMaxFoldedCopies = 16;

struct GroundPiece {
    Vec3 corners[4];   // bottom-left, bottom-right, top-right, top-left, as the item's
    float uv[8];       // the ground picture's, inside one copy
    float layerUv[8];  // the layer's, likewise
};

// Where the pieces start and end along the item's two edges: kept by the caller between frames, so that
// cutting allocates nothing once warm.
struct SeamCuts {
    std::vector<float> alongS, alongT;
};

// Appends the pieces of a Ground or Filler item of a camera whose overlay is `layer`.
void cutAtSeams(const PlannedItem& item, const Overlay& layer, std::vector<GroundPiece>& out, SeamCuts& cuts);
void cutAtSeams(const PlannedItem& item, const Overlay& layer, std::vector<GroundPiece>& out);

// Whether an item and the layer repeat few enough times across it to be cut into pieces.
bool foldable(const PlannedItem& item, const Overlay& layer);

}  // namespace engine
