/*
 * Runs a headless round scene and checks which medal picture a score earns and when the panel's
 * medals decide. The first test feeds scores to fresh copies of a medal through the stored
 * nowScore text. The second opens the score panel itself, so the tally must store the round's
 * score before the medal reads it. A medal without a band removes itself, which shows here as an
 * object reference turning false.
 */
#include <gtest/gtest.h>

#include "common/run_helpers.h"

namespace {

TEST(medalRank, picksTheBandOfTheScoreAndRemovesItselfBelowTheLowest) {
    headless::Run run(test::options(1));
    run.boot();
    run.stepTo(1);
    // The score panel's last-score medal, cloned loose so each score gets a fresh start.
    engine::SceneObject* medal = test::object(run, "medalNow");
    struct Case {
        const char* stored;
        const char* shown;
    };
    // Neighbouring cases sit on the two sides of a band edge, such as 299999 for medal_0 and
    // 300000 for medal_1. A negative number and a number with a trailing letter earn nothing.
    for (auto c : std::initializer_list<Case>{
             {"199999", nullptr},      {"200000", "medal_0"},    {"299999", "medal_0"},      {"300000", "medal_1"},
             {"399999", "medal_1"},    {"400000", "medal_2"},    {"499999", "medal_2"},      {"500000", "medal_3"},
             {"699999", "medal_3"},    {"700000", "medal_4"},    {"899999", "medal_4"},      {"900000", "medal_5"},
             {"1199999", "medal_5"},   {"1200000", "medal_6"},   {"1599999", "medal_6"},     {"1600000", "medal_7"},
             {"1999999", "medal_7"},   {"2000000", "medal_8"},   {"2999999", "medal_8"},     {"3000000", "medal_9"},
             {"4999999", "medal_9"},   {"5000000", "medal_10"},  {"9999999", "medal_10"},    {"10000000", "medal_11"},
             {"19999999", "medal_11"}, {"20000000", "medal_12"}, {"2147483647", "medal_12"}, {"-5", nullptr},
             {"12x", nullptr}}) {
        SCOPED_TRACE(c.stored);
        run.settings().setString("nowScore", c.stored);
        // The score has to be stored before this clone, because the copy picks its picture in the
        // single frame stepped below.
        engine::ObjRef copy(&run.world().clone(*medal, {-80, 0, 0.7f}, medal->rotation()));
        run.stepFrames(1);
        if (c.shown) {
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->renderer()->shownTexture(), c.shown);
            run.world().destroy(*copy);
            run.stepFrames(1);
        } else {
            EXPECT_FALSE(copy);
        }
    }
}

TEST(medalRank, panelMedalsJudgeThisRoundAtOnceAndTheBestATenthOfASecondLater) {
    struct Case {
        const char* best;
        const char* clock;
        const char* now;
        const char* bestMedal;
    };
    // Counter 103 counts as 100 jumps at rate 30, so the first round makes 100000 + 30 * 10000 -
    // 8025 hundredths = 391975, which is medal_1. At clock 12345.00 the total is 400000 - 1234500,
    // below zero, and no medal stays.
    for (auto c : std::initializer_list<Case>{{"2500000", "80.25", "medal_1", "medal_8"},
                                              {"0", "12345.00", nullptr, nullptr},
                                              {"zz", "12345.00", nullptr, nullptr}}) {
        SCOPED_TRACE(c.best);
        headless::Run run(test::options(1));
        run.settings().setString("myscore", c.best);
        run.addScript("@5 class-value lotusLeafCreat.i 103\n@5 text text_time " + std::string(c.clock) + "\n");
        run.boot();
        run.stepTo(4);
        // Both references are taken before the panel opens, while the medals still exist to be
        // found.
        engine::ObjRef now(test::object(run, "medalNow")), best(test::object(run, "medalBest"));
        test::object(run, "scorePanel")->setActive(true);
        run.stepTo(5);
        ASSERT_EQ(static_cast<bool>(now), c.now != nullptr);
        if (c.now) { EXPECT_EQ(now->renderer()->shownTexture(), c.now); }
        run.stepTo(10);
        ASSERT_TRUE(best);
        EXPECT_EQ(best->renderer()->shownTexture(), "medal_0");  // still the scene's picture
        // Six frames after the panel's first frame, a tenth of a second at 60 frames a second.
        run.stepTo(11);
        ASSERT_EQ(static_cast<bool>(best), c.bestMedal != nullptr);
        if (c.bestMedal) { EXPECT_EQ(best->renderer()->shownTexture(), c.bestMedal); }
    }
}

}  // namespace
