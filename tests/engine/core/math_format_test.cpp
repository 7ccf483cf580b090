/*
 * Checks the engine's number formatting and parsing, its random draws, and its transform, camera
 * and motion arithmetic. The number, random and motion tests call the functions directly, mostly
 * over tables of cases. The transform and camera tests build a small scene, boot it and read
 * placements back through the world, so they also cover how parent and child transforms combine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/test_engine.h"
#include "engine/core/format/number_format.h"
#include "engine/core/math/quat.h"
#include "engine/core/random.h"
#include "engine/core/scene/camera_math.h"

namespace {

TEST(numberFormat, scoreHasThousandsSeparatorsAndTwoDigitMinimum) {
    struct Case {
        long long value;
        const char* text;
    };
    // The two digit minimum counts digits and not the sign, so -5 becomes "-05". The separator
    // must not follow a bare sign either: -195 stays "-195".
    for (auto [value, text] : std::initializer_list<Case>{{0, "00"},
                                                          {7, "07"},
                                                          {1234, "1,234"},
                                                          {-195, "-195"},
                                                          {58973, "58,973"},
                                                          {1234567, "1,234,567"},
                                                          {-5, "-05"},
                                                          {2147483647, "2,147,483,647"}}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(engine::formatScore(value), text);
    }
}

TEST(numberFormat, clockHasTwoDecimalsAndSeparators) {
    struct Case {
        double value;
        const char* text;
    };
    // 1e20 is beyond the range of a 64-bit integer, so the whole part cannot simply be cast to one
    // before it is grouped.
    for (auto [value, text] : std::initializer_list<Case>{{7.25, "7.25"},
                                                          {0, "0.00"},
                                                          {1234.5, "1,234.50"},
                                                          {1000, "1,000.00"},
                                                          {35.27, "35.27"},
                                                          {1e20, "100,000,000,000,000,000,000.00"}}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(engine::formatN2(value), text);
    }
}

// The clock's own rounding must agree with printf's everywhere, ties and huge values included.
TEST(numberFormat, clockRoundsAsPrintfDoes) {
    auto printfText = [](double v) {
        // The largest double has 309 digits before the point; with sign, point, two decimals and
        // the terminator that makes 314 characters, so 400 hold every finite value.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return std::string(buf);
    };
    // 0.125 and 0.375 are exact ties in binary, while 2.675 is stored slightly below its decimal
    // text and so is no tie. 9.2e18 and 1e19 lie on either side of the signed 64-bit limit, about
    // 9.22e18. The tiny negatives and -0.0 test the sign of a result that rounds to zero.
    std::vector<double> values{0.125,
                               0.375,
                               -0.125,
                               2.675,
                               0.005,
                               0.015,
                               0.0049999,
                               -0.004,
                               -0.0,
                               1e-300,
                               72057594037927.935,
                               1.4411518807585587e17,
                               9.2e18,
                               1e19,
                               123456789.125};
    // The seed is fixed, so a failing value comes up again when the test is rerun.
    engine::Random random(7);
    for (int k = 0; k < 20000; ++k) {
        // The integer range leaves out its upper bound, so the exponents run from -4 to 19, and
        // every second value is negative.
        double v = random.range(0.0f, 1.0f) * std::pow(10.0, random.range(-4, 20)) * (k % 2 ? -1 : 1);
        values.push_back(v);
        values.push_back(static_cast<float>(v));
        values.push_back(std::round(v * 8) / 8);  // exact halves of a hundredth and wider ties
    }
    for (double v : values) {
        SCOPED_TRACE(printfText(v));
        std::string expected = printfText(v);
        // Sign and digits are compared separately, because the two formatters are meant to differ
        // in the sign of zero.
        std::string digits = expected[0] == '-' ? expected.substr(1) : expected;
        std::string grouped = engine::formatN2(v);
        grouped.erase(std::remove(grouped.begin(), grouped.end(), ','), grouped.end());
        bool negative = !grouped.empty() && grouped[0] == '-';
        if (negative) grouped.erase(0, 1);
        EXPECT_EQ(grouped, digits);
        // printf writes -0.004 as "-0.00", but formatN2 must drop the sign once the digits are all
        // zero. For other values the signs have to agree.
        EXPECT_EQ(negative, expected[0] == '-' && digits != "0.00");
    }
}

TEST(numberFormat, shortestFloatTextReadsBackExactly) {
    struct Case {
        float value;
        const char* text;
    };
    // The text is the shortest that names the same float, not its exact value: 35.27f is not
    // exactly 35.27 but still prints as "35.27". Large values may take the exponent form.
    for (auto [value, text] : std::initializer_list<Case>{{1080.0f, "1080"},
                                                          {0.5625f, "0.5625"},
                                                          {35.27f, "35.27"},
                                                          {0.1f, "0.1"},
                                                          {-2.5f, "-2.5"},
                                                          {1e20f, "1e+20"},
                                                          {0.0f, "0"}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(engine::formatShortest(value), text);
    }
    // Here the text itself does not matter, only that reading it back gives the identical float,
    // so the comparison is exact.
    float odd = 16.666668f;
    EXPECT_EQ(std::strtof(engine::formatShortest(odd).c_str(), nullptr), odd);
}

TEST(numberFormat, parsingAcceptsSeparatorsAndRejectsJunk) {
    EXPECT_DOUBLE_EQ(*engine::parseDecimal("1,000.00"), 1000.0);
    EXPECT_DOUBLE_EQ(*engine::parseDecimal("35.27"), 35.27);
    EXPECT_FALSE(engine::parseDecimal("abc"));
    EXPECT_EQ(*engine::parseInteger("-195"), -195);
    // Junk after valid digits rejects the whole text; the parser must not settle for the leading
    // 12.
    EXPECT_FALSE(engine::parseInteger("12a"));
    EXPECT_FALSE(engine::parseInteger(""));
    // A value past the 32-bit range stops at the limit. Plain truncation would turn 5000000000
    // into 705032704.
    EXPECT_EQ(engine::clampToInt32(5000000000LL), 2147483647);
}

TEST(numberFormat, aSizeIsTwoWholePositiveNumbersAroundAnX) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> size;
    };
    // "0x960" is a zero width, which is refused; a parser that guessed the number base would take
    // it for hexadecimal. Spaces, signs, a second x and numbers too large for an int are refused
    // as well.
    for (const auto& [text, size] : std::initializer_list<Case>{{"1080x1920", std::pair{1080, 1920}},
                                                                {"1x1", std::pair{1, 1}},
                                                                {"540", std::nullopt},
                                                                {"540x", std::nullopt},
                                                                {"x960", std::nullopt},
                                                                {"0x960", std::nullopt},
                                                                {"-540x960", std::nullopt},
                                                                {"540x960x2", std::nullopt},
                                                                {"540 x 960", std::nullopt},
                                                                {"99999999999x1", std::nullopt}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(engine::parseSize(text), size);
    }
}

TEST(random, intDrawsExcludeTheUpperBoundAndFloatDrawsReachBoth) {
    engine::Random r(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        // The draws must lie in 8 to 11, and both ends have to turn up within the 20000 tries. For
        // the float draw only the bounds are checked, with 0.6f itself allowed.
        int v = r.range(8, 12);
        ASSERT_GE(v, 8);
        ASSERT_LT(v, 12);
        sawLow |= v == 8;
        sawHigh |= v == 11;
        float f = r.range(0.0f, 0.6f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 0.6f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // Two generators with one seed must give the same sequence, which the tests that use a fixed
    // seed depend on.
    engine::Random a(7), b(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
    // An empty range has nothing to draw, since its upper bound is excluded, and gives back the
    // lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
}

TEST(transform, parentKeepsWorldPlacementAndEulerRoundTrips) {
    test::TestEngine t;
    t.scenes[0] = [](engine::World& w) {
        auto& p = w.create("p");
        p.setPosition({10, 2, 0});
        p.setLocalEuler({0, 0, 90});
        p.setLocalScale({2, 2, 1});
        auto& c = w.create("c");
        c.setPosition({11, 2, 0});
        // Parenting without a second argument keeps the world placement and works out new local
        // values. The child is one unit along x from the parent; undoing the quarter turn makes
        // that (0, -1), and dividing by the scale of 2 gives the local y of -0.5 expected below.
        c.setParent(&p);
    };
    t.boot();
    auto* c = t.world().findActive("c");
    EXPECT_NEAR(c->position().x, 11, 1e-5);
    EXPECT_NEAR(c->position().y, 2, 1e-5);
    EXPECT_NEAR(c->localPosition().y, -0.5, 1e-5);
    // Angles come back in the range 0 to 360, so 330 must not return as -30. At 270 about x, turns
    // about y and z are no longer distinct, and the conversion has to settle on zero for both.
    for (engine::Vec3 e : {engine::Vec3{0, 0, 330}, engine::Vec3{270, 0, 0}, engine::Vec3{20, 30, 40}}) {
        engine::Vec3 back = engine::Quat::fromEuler(e).euler();
        EXPECT_NEAR(back.x, e.x, 1e-3);
        EXPECT_NEAR(back.y, e.y, 1e-3);
        EXPECT_NEAR(back.z, e.z, 1e-3);
    }
}

TEST(transform, aTurnedChildIsSquashedAlongItsParentsAxis) {
    // The tongue: a strip turned a quarter about x lies along its parent's z, which a clip squashes.
    for (float squash : {1.0f, 0.5f, 0.01f}) {
        SCOPED_TRACE(squash);
        test::TestEngine t;
        t.scenes[0] = [squash](engine::World& w) {
            auto& parent = w.create("parent");
            parent.setLocalScale({1, 1, squash});
            auto& strip = w.create("strip");
            // Passing false keeps the local values as they are instead of preserving the world
            // placement.
            strip.setParent(&parent, false);
            strip.setLocalPosition({0, 0, 1.3f});
            strip.setLocalEuler({90, 0, 0});
            auto& tip = w.create("tip");
            tip.setParent(&strip, false);
            tip.setLocalPosition({0, 1.3f, 0});
        };
        t.boot();
        auto* strip = t.world().findActive("strip");
        // The strip's own y axis lies along the parent's z and so takes the squash, while its x
        // axis keeps length 1. A scale applied in the strip's own axes would miss this.
        engine::Vec3 along = strip->localToWorldVector({0, 1, 0});
        EXPECT_NEAR(along.length(), squash, 1e-5);
        EXPECT_NEAR(std::fabs(along.z), squash, 1e-5);
        EXPECT_NEAR(strip->localToWorldVector({1, 0, 0}).length(), 1, 1e-5);
        EXPECT_NEAR(strip->position().z, 1.3f * squash, 1e-5);
        auto* tip = t.world().findActive("tip");
        // The tip's 1.3 units along the strip shrink with the parent: at a squash of 0.5 it is
        // 0.65 away from the strip in the world.
        EXPECT_NEAR(std::fabs(tip->position().z - strip->position().z), 1.3f * squash, 1e-5);
        // Writing the world position back has to invert the squash. At 0.01 that enlarges rounding
        // errors a hundredfold, hence the looser tolerance.
        tip->setPosition(tip->position());
        EXPECT_NEAR(tip->localPosition().y, 1.3f, 1e-4) << "setting the world position undoes it";
    }
}

TEST(camera, lookingAlongMinusZPutsWorldPlusXOnTheLeft) {
    test::TestEngine t;
    t.scenes[0] = [](engine::World& w) {
        auto& cam = w.create("cam");
        cam.addCamera().size = 5;
        cam.setPosition({10, 0, 10});
        cam.setLocalEuler({0, 180, 0});
    };
    t.boot();
    auto* cam = t.world().findActive("cam");
    engine::ScreenSize s{1000, 1000};
    // The view is 10 units across 1000 pixels, so a unit takes 100. Turned half round, the camera
    // shows x = 12 at pixel 300 and x = 8 at 700. Screen y grows upwards, so 5 units above the
    // centre is 1000.
    engine::Vec3 left = engine::worldToScreen(*cam, {12, 0, 0}, s);
    engine::Vec3 right = engine::worldToScreen(*cam, {8, 0, 0}, s);
    EXPECT_LT(left.x, right.x);
    EXPECT_NEAR(engine::worldToScreen(*cam, {10, 5, 0}, s).y, 1000, 1e-3);
    engine::Vec3 back = engine::screenToWorld(*cam, left, s);
    EXPECT_NEAR(back.x, 12, 1e-4);
}

TEST(motion, lerpClampsAndMoveTowardsNeverPasses) {
    // A fraction of 2 is treated as 1, and a step of 5 towards a point 1 away stops on it. Both
    // land exactly on the target, so they are compared without tolerance.
    EXPECT_EQ(engine::lerp(engine::Vec3{0, 0, 0}, {10, 0, 0}, 2.0f), (engine::Vec3{10, 0, 0}));
    EXPECT_EQ(engine::moveTowards({0, 0, 0}, {1, 0, 0}, 5), (engine::Vec3{1, 0, 0}));
    EXPECT_NEAR(engine::moveTowards({0, 0, 0}, {1, 0, 0}, 0.25f).x, 0.25f, 1e-6);
}

}  // namespace
