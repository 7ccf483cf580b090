// A picture's cover: drawn only where it shows, its solid middle known, as far as filtering reads.
#include "engine/platform/gles2/picture_cover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct Shape {
    const char* what;
    int w, h;
    std::function<uint8_t(int x, int y)> alpha;  // texels inside the picture; outside it is its edge's
    bool solidPart;                              // a solid part is worth having
};

// Clamping lets callers ask one texel past any side, as filtering does: x = -1 gives the alpha of
// column 0.
uint8_t at(const Shape& s, int x, int y) { return s.alpha(std::clamp(x, 0, s.w - 1), std::clamp(y, 0, s.h - 1)); }

}  // namespace

TEST(PictureCover, coversEveryTexelThatShowsAndItsSolidPartHidesWhatIsUnder) {
    // Alpha is 255 up to r - ring, 120 from there to r, and 0 outside. With r 110 and ring 6 the
    // solid middle ends at radius 104. The returned function copies its values, so it outlives
    // this call.
    auto disc = [](int w, float r, float ring) {
        return [=](int x, int y) {
            float d = std::hypot(x + 0.5f - w / 2.0f, y + 0.5f - w / 2.0f);
            return uint8_t(d < r - ring ? 255 : d < r ? 120 : 0);
        };
    };
    const Shape shapes[] = {
        {"opaque", 64, 64, [](int, int) { return uint8_t(255); }, true},
        {"a framed panel", 256, 128,
         [](int x, int y) { return uint8_t(x < 24 || x > 231 || y < 20 || y > 107 ? 0 : 255); }, true},
        {"a disc with a soft edge", 256, 256, disc(256, 110, 6), true},
        {"a ring", 256, 256, [](int x, int y) { return uint8_t(std::hypot(x - 128.f, y - 128.f) > 90 ? 90 : 0); },
         false},
        {"nothing", 64, 32, [](int, int) { return uint8_t(0); }, false},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        engine::CoverGrid grid(s.w, s.h);
        // The grid is fed a border one texel wide around the picture as well, and has to be
        // complete before cover() is called.
        for (int y = -1; y <= s.h; ++y)
            for (int x = -1; x <= s.w; ++x) grid.texel(x, y, at(s, x, y));
        engine::PictureCover cover = grid.cover();
        ASSERT_LE(cover.parts.size(), 9u);
        // Turns a part's 0 to 1 coordinates back into whole texels. Rounding absorbs float error,
        // and the open upper end keeps two parts that share an edge from both counting the texels
        // along it.
        auto texelsOf = [&](const engine::CoverPart& p, auto each) {
            for (int y = int(std::lround(p.v0 * s.h)); y < int(std::lround(p.v1 * s.h)); ++y)
                for (int x = int(std::lround(p.u0 * s.w)); x < int(std::lround(p.u1 * s.w)); ++x) each(x, y);
        };
        std::vector<int> covered(size_t(s.w) * s.h, 0);
        float area = 0;
        bool anySolid = false;
        int seeThrough = 0, overlaps = 0, leftOut = 0;
        for (const auto& p : cover.parts) {
            area += (p.u1 - p.u0) * (p.v1 - p.v0);
            anySolid = anySolid || p.solid;
            // For the framed panel, column 24 is opaque but its neighbour 23 is not, so a solid
            // part may start at column 25 at the earliest.
            texelsOf(p, [&](int x, int y) {
                ++covered[size_t(y) * s.w + x];
                // Whatever filtering reads around a solid texel is opaque too.
                for (int dy = -1; dy <= 1 && p.solid; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) seeThrough += at(s, x + dx, y + dy) != 255;
            });
        }
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                int c = covered[size_t(y) * s.w + x];
                overlaps += c > 1;
                // A texel that shows, or one filtering reads beside one that does, is in a part.
                bool near = false;
                // The same panel needs column 23 in a part although it is transparent, because
                // filtering there also reads column 24.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) near = near || at(s, x + dx, y + dy) > 0;
                leftOut += near && c == 0;
            }
        EXPECT_EQ(anySolid, s.solidPart);
        EXPECT_EQ(seeThrough, 0) << "texels read through a solid part that are not opaque";
        EXPECT_EQ(overlaps, 0) << "texels in two parts";
        EXPECT_EQ(leftOut, 0) << "texels that show in no part";
        // Guards against a cover that is just the whole picture. The ring shows along all four
        // sides, so it gets below 0.95 only by leaving out its hollow middle. The opaque picture
        // needs its full area, and the extra 0.01 allows for float sums.
        EXPECT_LT(area, std::string(s.what) == "opaque" ? 1.01f : 0.95f);
    }
}
