/*
 * Turns integers into repeatable pseudo-random floats and builds tiling textures from them. The
 * tile functions hash wrapped cell coordinates, so opposite edges of a tile see the same values,
 * and they keep no state between calls. Random does keep state: each next() advances it, so its
 * results depend on the order of calls.
 */
#include "noise.h"

#include <cmath>

namespace art {

float Random::next() {
    uint32_t s = state_;
    state_ = s * 747796405u + 2891336453u;
    uint32_t word = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
    word = (word >> 22u) ^ word;
    // 24 bits fit a float exactly, so the largest result stays below 1; all 32 bits could round up
    // to it.
    return float(word >> 8) / float(1u << 24);
}

float hash01(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h >> 8) / float(1u << 24);
}

namespace {
// Plain % keeps the sign: -1 % 8 is -1, while this gives 7.
int wrap(int v, int period) { return ((v % period) + period) % period; }
}  // namespace

float tileNoise(Vec2 p, int period, uint32_t seed) {
    int ix = int(std::floor(p.x)), iy = int(std::floor(p.y));
    float fx = p.x - ix, fy = p.y - iy;
    float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
    auto h = [&](int dx, int dy) { return hash01(wrap(ix + dx, period), wrap(iy + dy, period), seed); };
    return mixf(mixf(h(0, 0), h(1, 0), ux), mixf(h(0, 1), h(1, 1), ux), uy);
}

float tileFbm(Vec2 p, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * tileNoise(p, period, seed + o * 101u);
        norm += amp;
        p = p * 2.0f;
        // Doubling the period along with `p` keeps every octave repeating over the same tile.
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

CellDistances tileCells(Vec2 p, int period, uint32_t seed) {
    int ix = int(std::floor(p.x)), iy = int(std::floor(p.y));
    CellDistances out{9, 9};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int cx = ix + dx, cy = iy + dy;
            int wx = wrap(cx, period), wy = wrap(cy, period);
            // The offset is hashed from the wrapped cell but placed at the unwrapped one, so
            // distances hold across the tile's edge.
            Vec2 site{cx + hash01(wx, wy, seed), cy + hash01(wx, wy, seed + 7u)};
            float d = length(p - site);
            if (d < out.nearest) {
                out.second = out.nearest;
                out.nearest = d;
            } else if (d < out.second) {
                out.second = d;
            }
        }
    }
    return out;
}

}  // namespace art
