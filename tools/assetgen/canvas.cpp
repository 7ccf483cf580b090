/*
 * Paints shapes and other pictures into a buffer of premultiplied floats, which is turned back to
 * straight alpha only when it is read. Shape painting takes the signed distance at each pixel's
 * centre, makes a coverage of it and hands that to `blend`; scaled pictures are sampled with
 * `premultipliedAt` and laid down by `blendSamples`. Every write clips its own loop to the
 * picture, as the blending helpers do no bounds checks. Painting goes over what is there, so the
 * order of calls decides what ends up on top, while `generate` replaces everything before it.
 */
#include "canvas.h"

#include <cmath>

namespace art {

Canvas::Canvas(int width, int height) : width_(width), height_(height), px_(size_t(width) * height * 4, 0.0f) {}

// `i` counts pixels, not floats, and `c` is straight alpha, so its colour is multiplied by `a`
// here. White at half coverage on a clear pixel gives 0.5 in each channel; the same again gives
// 0.5 + 0.5 * 0.5 = 0.75.
void Canvas::blend(int i, Color c, float coverage) {
    float a = c.a * coverage;
    if (a <= 0) return;
    float* p = &px_[size_t(i) * 4];
    float keep = 1 - a;
    p[0] = c.r * a + p[0] * keep;
    p[1] = c.g * a + p[1] * keep;
    p[2] = c.b * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

void Canvas::fill(const Shape& s, const Paint& paint, float softness) {
    // Coverage reaches zero half a `softness` outside the edge, so bounds grown by this much hold
    // the whole ramp.
    Box b = grow(s.bounds, softness + 1);
    int x0 = std::max(0, int(std::floor(b.x0))), y0 = std::max(0, int(std::floor(b.y0)));
    int x1 = std::min(width_ - 1, int(std::ceil(b.x1))), y1 = std::min(height_ - 1, int(std::ceil(b.y1)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            float d = s.distance(p);
            // Distance is negative inside. With a softness of 1, d = -0.5 gives full coverage, 0
            // gives half and 0.5 gives none. `softness` must be above zero, as it divides.
            float cov = clamp01(0.5f - d / softness);
            if (cov > 0) blend(y * width_ + x, paint(p, d), cov);
        }
    }
}

void Canvas::fill(const Shape& s, Color c, float softness) { fill(s, solid(c), softness); }

void Canvas::fillWrapped(const Shape& s, const Paint& paint, float softness) {
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            // Nine copies, one picture size apart, bring what sticks out over one edge in at the
            // opposite one. The paint is asked at the unshifted point, so a gradient or pattern
            // looks the same on each copy. A shape reaching more than one picture size outside is
            // not wrapped fully.
            Vec2 by{float(ox * width_), float(oy * height_)};
            Paint shiftedPaint = [&paint, by](Vec2 p, float d) { return paint(p - by, d); };
            fill(moved(s, by), shiftedPaint, softness);
        }
    }
}

void Canvas::stroke(const Shape& s, float width, Color c) { fill(outlineOf(s, width * 0.5f), c); }

void Canvas::shadow(const Shape& s, Vec2 offset, float blur, Color c) {
    Shape m = moved(s, offset);
    Box b = grow(m.bounds, blur + 1);
    int x0 = std::max(0, int(std::floor(b.x0))), y0 = std::max(0, int(std::floor(b.y0)));
    int x1 = std::min(width_ - 1, int(std::ceil(b.x1))), y1 = std::min(height_ - 1, int(std::ceil(b.y1)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float d = m.distance({x + 0.5f, y + 0.5f});
            // Full at `blur` inside the moved edge, half on it, none at `blur` outside. The
            // interior is filled too, so a shadow has to be painted before the shape that casts
            // it.
            float cov = 1 - smoothstep(-blur, blur, d);
            if (cov > 0) blend(y * width_ + x, c, cov);
        }
    }
}

void Canvas::erase(const Shape& s, float softness) {
    Box b = grow(s.bounds, softness + 1);
    int x0 = std::max(0, int(std::floor(b.x0))), y0 = std::max(0, int(std::floor(b.y0)));
    int x1 = std::min(width_ - 1, int(std::ceil(b.x1))), y1 = std::min(height_ - 1, int(std::ceil(b.y1)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float cov = clamp01(0.5f - s.distance({x + 0.5f, y + 0.5f}) / softness);
            float* p = &px_[(size_t(y) * width_ + x) * 4];
            // Colour shrinks together with alpha, which keeps the pixel premultiplied; lowering
            // alpha alone would make `pixel` return colours that are too bright.
            for (int k = 0; k < 4; ++k) p[k] *= 1 - cov;
        }
    }
}

void Canvas::generate(const std::function<Color(Vec2)>& colorAt) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Color c = colorAt({x + 0.5f, y + 0.5f});
            float* p = &px_[(size_t(y) * width_ + x) * 4];
            p[0] = c.r * c.a;
            p[1] = c.g * c.a;
            p[2] = c.b * c.a;
            p[3] = c.a;
        }
    }
}

void Canvas::draw(const Canvas& src, int ox, int oy, float opacity) {
    for (int y = 0; y < src.height_; ++y) {
        int ty = y + oy;
        if (ty < 0 || ty >= height_) continue;
        for (int x = 0; x < src.width_; ++x) {
            int tx = x + ox;
            if (tx < 0 || tx >= width_) continue;
            const float* s = &src.px_[(size_t(y) * src.width_ + x) * 4];
            float* d = &px_[(size_t(ty) * width_ + tx) * 4];
            // The source is already premultiplied, so its colour is scaled by `opacity` only, not
            // by its alpha again.
            float keep = 1 - s[3] * opacity;
            for (int k = 0; k < 4; ++k) d[k] = s[k] * opacity + d[k] * keep;
        }
    }
}

Color Canvas::premultipliedAt(float x, float y) const {
    // Bilinear sample of premultiplied values, transparent outside.
    x -= 0.5f;
    y -= 0.5f;
    // Pixel centres lie at .5, hence the shift above: x = 3.5 becomes 3, with `fx` 0, and returns
    // pixel 3 unchanged. `floor` matters left of the picture, where a cast alone would round -0.3
    // up to 0 and make `fx` negative.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - ix, fy = y - iy;
    Color out;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            int sx = ix + i, sy = iy + j;
            if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
            float w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
            const float* p = &px_[(size_t(sy) * width_ + sx) * 4];
            out.r += p[0] * w;
            out.g += p[1] * w;
            out.b += p[2] * w;
            out.a += p[3] * w;
        }
    }
    return out;
}

void Canvas::blendSamples(int x, int y, Color sum, float samples, float opacity) {
    float a = sum.a / samples * opacity;
    if (a <= 0) return;
    float* d = &px_[(size_t(y) * width_ + x) * 4];
    float keep = 1 - a;
    d[0] = sum.r / samples * opacity + d[0] * keep;
    d[1] = sum.g / samples * opacity + d[1] * keep;
    d[2] = sum.b / samples * opacity + d[2] * keep;
    d[3] = a + d[3] * keep;
}

void Canvas::drawTransformed(const Canvas& src, Vec2 centre, float scale, float angle, float opacity) {
    // Half the scaled diagonal covers the source at any angle. Each target pixel is then traced
    // back into the source, which leaves no holes; `scale` must be above zero. A scale of 0.3
    // takes 4 by 4 taps, the most allowed.
    float half = 0.5f * std::sqrt(float(src.width_ * src.width_ + src.height_ * src.height_)) * scale;
    int x0 = std::max(0, int(centre.x - half) - 1), x1 = std::min(width_ - 1, int(centre.x + half) + 1);
    int y0 = std::max(0, int(centre.y - half) - 1), y1 = std::min(height_ - 1, int(centre.y + half) + 1);
    // Shrinking a lot needs several taps per pixel to stay smooth.
    int taps = scale < 1 ? std::min(4, int(std::ceil(1 / scale))) : 1;
    Vec2 srcCentre{src.width_ * 0.5f, src.height_ * 0.5f};
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Color acc;
            for (int ty = 0; ty < taps; ++ty) {
                for (int tx = 0; tx < taps; ++tx) {
                    Vec2 p{x + (tx + 0.5f) / taps, y + (ty + 0.5f) / taps};
                    Vec2 q = srcCentre + rotate(p - centre, -angle) * (1 / scale);
                    Color c = src.premultipliedAt(q.x, q.y);
                    acc.r += c.r;
                    acc.g += c.g;
                    acc.b += c.b;
                    acc.a += c.a;
                }
            }
            blendSamples(x, y, acc, float(taps * taps), opacity);
        }
    }
}

void Canvas::drawStretched(const Canvas& src, Box dst, float opacity) {
    // Source pixels per target pixel, so `dst` must have a width and height above zero. Shrinking
    // 100 pixels to 40 gives 2.5, hence 3 taps on that axis. Taps that fall outside the source add
    // nothing, which softens fractional edges of `dst`.
    float sx = src.width_ / (dst.x1 - dst.x0), sy = src.height_ / (dst.y1 - dst.y0);
    int tapsX = std::clamp(int(std::ceil(sx)), 1, 4), tapsY = std::clamp(int(std::ceil(sy)), 1, 4);
    int x0 = std::max(0, int(dst.x0)), x1 = std::min(width_ - 1, int(std::ceil(dst.x1)));
    int y0 = std::max(0, int(dst.y0)), y1 = std::min(height_ - 1, int(std::ceil(dst.y1)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Color acc;
            for (int ty = 0; ty < tapsY; ++ty) {
                for (int tx = 0; tx < tapsX; ++tx) {
                    float px = x + (tx + 0.5f) / tapsX, py = y + (ty + 0.5f) / tapsY;
                    Color c = src.premultipliedAt((px - dst.x0) * sx, (py - dst.y0) * sy);
                    acc.r += c.r;
                    acc.g += c.g;
                    acc.b += c.b;
                    acc.a += c.a;
                }
            }
            blendSamples(x, y, acc, float(tapsX * tapsY), opacity);
        }
    }
}

Color Canvas::pixel(int x, int y) const {
    const float* p = &px_[(size_t(y) * width_ + x) * 4];
    // Avoids dividing by zero; the position itself is not checked and must lie inside the picture.
    if (p[3] <= 0) return clear;
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

std::vector<uint8_t> Canvas::rgba8() const {
    std::vector<uint8_t> out(size_t(width_) * height_ * 4);
    auto q = [](float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Color c = pixel(x, y);
            size_t i = (size_t(y) * width_ + x) * 4;
            // The rounded alpha decides, so a pixel too faint to reach 1 of 255 loses its colour
            // as well.
            uint8_t a = q(c.a);
            // Fully clear pixels get zero colour so the files compress well and stay tidy.
            out[i] = a ? q(c.r) : 0;
            out[i + 1] = a ? q(c.g) : 0;
            out[i + 2] = a ? q(c.b) : 0;
            out[i + 3] = a;
        }
    }
    return out;
}

}  // namespace art
