// A sharp copy holds at each of its texels what filtering the repeating picture reads there, so that
// reading its nearest texel shows what filtering showed.
#include "engine/core/pictures/sharp_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Filtering the picture (w x h, repeating) at (u, v) in texels, texel centres at whole numbers plus one half.
float filtered(const std::vector<uint8_t>& p, int w, int h, int stride, float u, float v, int c) {
    float x = u - 0.5f, y = v - 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto at = [&](int tx, int ty) {
        tx = ((tx % w) + w) % w;
        ty = ((ty % h) + h) % h;
        return static_cast<float>(p[(static_cast<size_t>(ty) * stride + tx) * 4 + c]);
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

TEST(SharpCopy, eachTexelIsWhatFilteringReadsThereAcrossTheRepeatingEdges) {
    const int w = 5, h = 3, stride = 7;  // rows padded, as a picture on a page is
    std::vector<uint8_t> picture(static_cast<size_t>(stride) * h * 4);
    std::mt19937 random(7);
    for (auto& v : picture) v = static_cast<uint8_t>(random() % 256);
    std::vector<uint8_t> copy = engine::doubledRepeating(picture.data(), w, h, stride);
    ASSERT_EQ(copy.size(), static_cast<size_t>(2 * w) * 2 * h * 4);
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x)
            for (int c = 0; c < 4; ++c) {
                float want = filtered(picture, w, h, stride, (x + 0.5f) / 2, (y + 0.5f) / 2, c);
                EXPECT_NEAR(copy[(static_cast<size_t>(y) * 2 * w + x) * 4 + c], want, 1.0f)
                    << x << "," << y << " " << c;
            }
}

TEST(SharpCopy, onlyOpaqueRepeatingPicturesNeverShrunkAndBigEnoughGetOne) {
    struct Case {
        bool opaque, repeat, mipmapped;
        int w, h;
        bool wanted;
    } cases[] = {
        {true, true, false, 512, 512, true},   {true, true, false, 64, 2048, true},
        {false, true, false, 512, 512, false}, {true, false, false, 512, 512, false},
        {true, true, true, 512, 512, false},   {true, true, false, 16, 16, false},
        {true, true, false, 4096, 256, false},
    };
    for (const Case& k : cases) {
        engine::PagePicture p;
        p.opaque = k.opaque;
        p.repeat = k.repeat;
        p.mipmapped = k.mipmapped;
        EXPECT_EQ(engine::wantsSharpCopy(p, k.w, k.h), k.wanted) << k.opaque << k.repeat << k.mipmapped << " " << k.w;
    }
}

}  // namespace
