#pragma once
// An RGBA picture in memory that shapes are painted onto with smooth edges.
#include <cstdint>
#include <functional>
#include <vector>

#include "paint.h"
#include "shape.h"

namespace art {

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Paints over what is there; `softness` widens the edge blend in pixels.
    void fill(const Shape& s, const Paint& paint, float softness = 1.0f);
    void fill(const Shape& s, Color c, float softness = 1.0f);
    // Same, repeated across the picture's edges so tiling pictures stay seamless.
    void fillWrapped(const Shape& s, const Paint& paint, float softness = 1.0f);
    void stroke(const Shape& s, float width, Color c);
    // A blurred copy of the shape, used for drop shadows and glows.
    void shadow(const Shape& s, Vec2 offset, float blur, Color c);
    // Cuts the shape out of what is painted so far.
    void erase(const Shape& s, float softness = 1.0f);
    // Sets every pixel from a function of its centre (for noise-based pictures).
    void generate(const std::function<Color(Vec2)>& colorAt);

    // Source-over of another picture with its top-left at (x, y).
    void draw(const Canvas& src, int x, int y, float opacity = 1.0f);
    // Source-over of another picture scaled, rotated and centred at `centre`, with smooth sampling.
    void drawTransformed(const Canvas& src, Vec2 centre, float scale, float angle, float opacity = 1.0f);
    // Source-over of another picture stretched to fill `dst`.
    void drawStretched(const Canvas& src, Box dst, float opacity = 1.0f);

    Color pixel(int x, int y) const;  // straight alpha
    std::vector<uint8_t> rgba8() const;

private:
    void blend(int index, Color c, float coverage);
    Color premultipliedAt(float x, float y) const;
    // Puts the mean of `samples` premultiplied samples over the pixel.
    void blendSamples(int x, int y, Color sum, float samples, float opacity);

    int width_, height_;
    std::vector<float> px_;  // premultiplied RGBA
};

}  // namespace art
