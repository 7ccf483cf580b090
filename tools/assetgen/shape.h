#pragma once
// Shapes as signed distance functions in pixels (negative inside), with a bounding box.
#include <functional>
#include <vector>

#include "geometry.h"

namespace art {

struct Shape {
    std::function<float(Vec2)> distance;
    Box bounds;
};

Shape circle(Vec2 centre, float radius);
Shape ellipse(Vec2 centre, float rx, float ry);
Shape roundRect(Box box, float radius);
Shape polygon(std::vector<Vec2> points);
Shape capsule(Vec2 a, Vec2 b, float radius);
// A stroke along a polyline whose half-width runs from startRadius to endRadius.
Shape taperedPath(std::vector<Vec2> points, float startRadius, float endRadius);
// A cubic bezier sampled into a tapered path.
Shape bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float startRadius, float endRadius);
Shape star(Vec2 centre, float outer, float inner, int points, float angle = -pi / 2);
Shape ring(Vec2 centre, float radius, float halfWidth);
Shape heart(Vec2 centre, float size);

Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
// Grows (positive) or shrinks (negative) a shape by a distance.
Shape inflate(Shape s, float by);
// Turns a shape into a band around its edge.
Shape outlineOf(Shape s, float halfWidth);
Shape moved(Shape s, Vec2 by);
Shape rotated(Shape s, Vec2 pivot, float angle);
Shape scaled(Shape s, Vec2 pivot, float sx, float sy);

std::vector<Vec2> bezierPoints(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int steps);

}  // namespace art
