#pragma once
// Deterministic randomness and tiling noise for water, pond and leaf texture.
#include <cstdint>

#include "geometry.h"

namespace art {

// A small fixed-sequence generator so every run draws the same pictures.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 747796405u + 2891336453u) {}
    float next();  // in [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    uint32_t state_;
};

float hash01(int x, int y, uint32_t seed);
// Smooth value noise repeating every `period` units in x and y.
float tileNoise(Vec2 p, int period, uint32_t seed);
// Several octaves of tileNoise, roughly in [0, 1].
float tileFbm(Vec2 p, int period, int octaves, uint32_t seed);

struct CellDistances {
    float nearest, second;
};
// Distances to the two nearest scattered points, repeating every `period` cells.
CellDistances tileCells(Vec2 p, int period, uint32_t seed);

}  // namespace art
