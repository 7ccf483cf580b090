/*
 * Builds the colour functions that fills evaluate at each point. The gradients reduce a point to
 * one number and look it up with sampleStops; the lambdas hold copies, so a Paint outlives its
 * arguments.
 */
#include "paint.h"

namespace art {

// Needs at least one stop, in ascending order; `t` beyond either end takes that end's colour.
Color sampleStops(const std::vector<Stop>& stops, float t) {
    if (t <= stops.front().at) return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            return mix(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].at) / span : 1.0f);
        }
    }
    return stops.back().color;
}

Paint solid(Color c) {
    return [c](Vec2, float) { return c; };
}

Paint linear(Vec2 from, Vec2 to, std::vector<Stop> stops) {
    Vec2 axis = to - from;
    float len2 = dot(axis, axis);
    return [=](Vec2 p, float) { return sampleStops(stops, dot(p - from, axis) / len2); };
}

Paint linear(Vec2 from, Vec2 to, Color a, Color b) { return linear(from, to, {{0, a}, {1, b}}); }

Paint radial(Vec2 centre, float radius, std::vector<Stop> stops) {
    return [=](Vec2 p, float) { return sampleStops(stops, length(p - centre) / radius); };
}

Paint radial(Vec2 centre, float radius, Color inner, Color outer) {
    return radial(centre, radius, {{0, inner}, {1, outer}});
}

Paint rimShade(Paint base, Color rim, float width) {
    return [=](Vec2 p, float d) {
        // Rises from 0 at `width` inside to 1 at the edge; halfway, a rim of alpha 0.8 mixes in at
        // 0.4.
        float t = smoothstep(-width, 0.0f, d);
        return mix(base(p, d), rim, t * rim.a);
    };
}

}  // namespace art
