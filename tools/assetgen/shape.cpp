/*
 * Builds 2D shapes as distance functions paired with a bounding box. Polygons and paths take the
 * smallest distance over their segments. The combiners take shapes by value, move the old distance
 * function into a new lambda and work out a new box, so shapes nest and a query runs down through
 * the whole nest. A change to a distance needs a matching change to its box.
 */
#include "shape.h"

#include <limits>

namespace art {

namespace {

Box boxOf(const std::vector<Vec2>& pts, float pad) {
    Box b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
          std::numeric_limits<float>::lowest()};
    for (Vec2 p : pts) b = unite(b, Box{p.x, p.y, p.x, p.y});
    return grow(b, pad);
}

// Projects p onto the line through a and b, then clamps to the ends. For a (0,0), b (10,0) and p
// (13,4) the raw 1.3 becomes 1, so the distance runs to b and is 5. A segment of zero length uses
// t 0, which avoids dividing by zero.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b, float* along) {
    Vec2 pa = p - a, ba = b - a;
    float len2 = dot(ba, ba);
    float t = len2 > 0 ? clamp01(dot(pa, ba) / len2) : 0.0f;
    *along = t;
    return length(pa - ba * t);
}

}  // namespace

Shape circle(Vec2 c, float r) {
    return {[=](Vec2 p) { return length(p - c) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

// An estimate, not a true distance: zero on the edge and exact along the axes, less so elsewhere.
// Both radii must be nonzero.
Shape ellipse(Vec2 c, float rx, float ry) {
    return {[=](Vec2 p) {
                Vec2 q = p - c;
                float k0 = length(Vec2{q.x / rx, q.y / ry});
                float k1 = length(Vec2{q.x / (rx * rx), q.y / (ry * ry)});
                if (k1 <= 1e-6f) return -std::min(rx, ry);
                return k0 * (k0 - 1.0f) / k1;
            },
            {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape roundRect(Box b, float r) {
    Vec2 c{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    // The core left after taking r off each side, so r must not exceed half the shorter side. For
    // a box from 0,0 to 20,10 with r 2, half is 8,3; p (23,5) gives q (5,-3), and 5 + 0 - 2 puts
    // it 3 pixels outside.
    Vec2 half{(b.x1 - b.x0) * 0.5f - r, (b.y1 - b.y0) * 0.5f - r};
    return {[=](Vec2 p) {
                Vec2 q{std::abs(p.x - c.x) - half.x, std::abs(p.y - c.y) - half.y};
                Vec2 o{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
                return length(o) + std::min(std::max(q.x, q.y), 0.0f) - r;
            },
            b};
}

Shape polygon(std::vector<Vec2> v) {
    Box b = boxOf(v, 0);
    return {[v = std::move(v)](Vec2 p) {
                float d = std::numeric_limits<float>::max();
                bool inside = false;
                size_t n = v.size();
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    float t;
                    d = std::min(d, segmentDistance(p, v[j], v[i], &t));
                    // Flips inside for each edge crossed to the right of p. The one-sided test
                    // counts a shared corner once, and differing flags mean the edge isn't level,
                    // so the division below is never by zero.
                    bool c1 = v[i].y > p.y, c2 = v[j].y > p.y;
                    if (c1 != c2 && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                        inside = !inside;
                }
                return inside ? -d : d;
            },
            b};
}

Shape capsule(Vec2 a, Vec2 b, float r) { return taperedPath({a, b}, r, r); }

Shape taperedPath(std::vector<Vec2> pts, float r0, float r1) {
    Box b = boxOf(pts, std::max(r0, r1));
    std::vector<float> radius(pts.size());
    float total = 0;
    std::vector<float> at(pts.size(), 0.0f);
    for (size_t i = 1; i < pts.size(); ++i) at[i] = total += length(pts[i] - pts[i - 1]);
    // Width follows the distance walked, not the point number: points at x 0, 30 and 40 get shares
    // 0, 0.75 and 1.
    for (size_t i = 0; i < pts.size(); ++i) radius[i] = mixf(r0, r1, total > 0 ? at[i] / total : 0);
    return {[pts = std::move(pts), radius = std::move(radius)](Vec2 p) {
                float d = std::numeric_limits<float>::max();
                for (size_t i = 1; i < pts.size(); ++i) {
                    float t;
                    float dist = segmentDistance(p, pts[i - 1], pts[i], &t);
                    d = std::min(d, dist - mixf(radius[i - 1], radius[i], t));
                }
                return d;
            },
            b};
}

// Gives steps + 1 points, both ends included; steps must be at least 1, as t divides by it.
std::vector<Vec2> bezierPoints(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int steps) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / steps, u = 1 - t;
        pts.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
    }
    return pts;
}

Shape bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float r0, float r1) {
    return taperedPath(bezierPoints(p0, p1, p2, p3, 24), r0, r1);
}

Shape star(Vec2 c, float outer, float inner, int n, float angle) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n * 2; ++i) pts.push_back(polar(c, i % 2 ? inner : outer, angle + pi * i / n));
    return polygon(std::move(pts));
}

Shape ring(Vec2 c, float r, float hw) {
    return {[=](Vec2 p) { return std::abs(length(p - c) - r) - hw; },
            grow(Box{c.x - r, c.y - r, c.x + r, c.y + r}, hw)};
}

Shape heart(Vec2 c, float s) {
    // Two round lobes on a rotated square point.
    Shape left = circle(c + Vec2{-0.27f * s, -0.12f * s}, 0.3f * s);
    Shape right = circle(c + Vec2{0.27f * s, -0.12f * s}, 0.3f * s);
    Shape point = polygon({c + Vec2{-0.53f * s, -0.02f * s}, c + Vec2{0.53f * s, -0.02f * s}, c + Vec2{0, 0.55f * s}});
    // The two inflates add up: the lobes end with radius 0.32 * s, and the triangle ends 0.02 * s
    // smaller on each side.
    return inflate(unite(unite(left, right), inflate(point, -0.04f * s)), 0.02f * s);
}

Shape unite(Shape a, Shape b) {
    Box box = unite(a.bounds, b.bounds);
    return {[a = std::move(a.distance), b = std::move(b.distance)](Vec2 p) { return std::min(a(p), b(p)); }, box};
}

// Negating b's distance swaps its inside and outside. Cutting can't add area, so a's box still
// holds.
Shape subtract(Shape a, Shape b) {
    Box box = a.bounds;
    return {[a = std::move(a.distance), b = std::move(b.distance)](Vec2 p) { return std::max(a(p), -b(p)); }, box};
}

Shape intersect(Shape a, Shape b) {
    Box box = intersect(a.bounds, b.bounds);
    return {[a = std::move(a.distance), b = std::move(b.distance)](Vec2 p) { return std::max(a(p), b(p)); }, box};
}

Shape inflate(Shape s, float by) {
    Box box = grow(s.bounds, std::max(by, 0.0f));
    return {[d = std::move(s.distance), by](Vec2 p) { return d(p) - by; }, box};
}

Shape outlineOf(Shape s, float hw) {
    Box box = grow(s.bounds, hw);
    return {[d = std::move(s.distance), hw](Vec2 p) { return std::abs(d(p)) - hw; }, box};
}

Shape moved(Shape s, Vec2 by) {
    Box box = shift(s.bounds, by);
    return {[d = std::move(s.distance), by](Vec2 p) { return d(p - by); }, box};
}

// Turns the query point back by -angle instead of turning the shape. The box surrounds the four
// turned corners, so it can be looser than the shape.
Shape rotated(Shape s, Vec2 pivot, float angle) {
    Box b = s.bounds;
    std::vector<Vec2> corners{{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
    for (Vec2& c : corners) c = pivot + rotate(c - pivot, angle);
    return {[d = std::move(s.distance), pivot, angle](Vec2 p) { return d(pivot + rotate(p - pivot, -angle)); },
            boxOf(corners, 0)};
}

Shape scaled(Shape s, Vec2 pivot, float sx, float sy) {
    Box b = s.bounds;
    Box box{pivot.x + (b.x0 - pivot.x) * sx, pivot.y + (b.y0 - pivot.y) * sy, pivot.x + (b.x1 - pivot.x) * sx,
            pivot.y + (b.y1 - pivot.y) * sy};
    if (box.x0 > box.x1) std::swap(box.x0, box.x1);
    if (box.y0 > box.y1) std::swap(box.y0, box.y1);
    // The smaller scale keeps the result from overstating the distance. A circle of radius 10 at
    // the pivot with sx 2 and sy 0.5 gives, at x 24, (12 - 10) * 0.5 = 1, where the true gap is 4.
    float k = std::min(std::abs(sx), std::abs(sy));
    return {[d = std::move(s.distance), pivot, sx, sy, k](Vec2 p) {
                Vec2 q{pivot.x + (p.x - pivot.x) / sx, pivot.y + (p.y - pivot.y) / sy};
                return d(q) * k;
            },
            box};
}

}  // namespace art
