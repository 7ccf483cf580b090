#pragma once
// What colour a shape gets at each point: flat, gradients, and edge-aware shading.
#include <functional>
#include <vector>

#include "color.h"

namespace art {

// p is the pixel centre, d its signed distance to the shape's edge (negative inside).
using Paint = std::function<Color(Vec2 p, float d)>;

struct Stop {
    float at;
    Color color;
};

Color sampleStops(const std::vector<Stop>& stops, float t);

Paint solid(Color c);
Paint linear(Vec2 from, Vec2 to, std::vector<Stop> stops);
Paint linear(Vec2 from, Vec2 to, Color a, Color b);
Paint radial(Vec2 centre, float radius, std::vector<Stop> stops);
Paint radial(Vec2 centre, float radius, Color inner, Color outer);
// Blends towards rim colour over the last `width` pixels inside the edge.
Paint rimShade(Paint base, Color rim, float width);

}  // namespace art
