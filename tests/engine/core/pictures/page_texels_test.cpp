// Premultiplying rounds every colour and cover to the nearest of c * a / 255, and says when a picture
// is solid throughout.
#include "engine/core/pictures/page_texels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(pageTexels, premultiplyingRoundsEveryColourAndCoverToTheNearest) {
    std::vector<uint8_t> texels;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            texels.insert(texels.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c), uint8_t(a)});
    std::vector<uint8_t> made = texels;
    EXPECT_FALSE(engine::pictures::premultiplyTexels(made.data(), made.size() / 4));
    for (size_t i = 0; i < texels.size(); i += 4)
        for (int k = 0; k < 4; ++k) {
            int want = k == 3 ? texels[i + 3] : int(std::lround(texels[i + k] * texels[i + 3] / 255.0));
            ASSERT_EQ(made[i + k], want) << int(texels[i + k]) << " at cover " << int(texels[i + 3]);
        }
    std::vector<uint8_t> solid{10, 20, 30, 255, 40, 50, 60, 255};
    EXPECT_TRUE(engine::pictures::premultiplyTexels(solid.data(), 2));
    EXPECT_EQ(solid, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
}

TEST(pageTexels, aCanvasCellNotWhollyOnItsPageGetsNoBorder) {
    // 4x2 straight texels, top row first: finished with a cell past the right edge, or at a negative
    // corner, it is the canvas flipped and premultiplied, nothing more, and nothing is read or written
    // outside it.
    std::vector<uint8_t> canvas(4 * 2 * 4);
    for (size_t i = 0; i < canvas.size(); ++i) canvas[i] = uint8_t(i % 4 == 3 ? 255 : i * 7);
    std::vector<uint8_t> plain = canvas, hostile = canvas;
    engine::pictures::finishCanvas(plain.data(), 4, 2, {});
    engine::pictures::finishCanvas(hostile.data(), 4, 2,
                                   {{3, 0, 2, 2, 1, false}, {-1, 0, 2, 2, 1, true}, {0, 0, 2, 2, 1000, false}});
    EXPECT_EQ(hostile, plain);
    EXPECT_EQ(plain[0], canvas[4 * 4]);  // bottom row first
}
