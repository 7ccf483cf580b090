/*
 * Plays one long round to its end, follows it into the bonus game on the title scene, and closes
 * that again. The run's settings carry the state between the scenes, so the test reads jump,
 * bonusGame and nowScore from them and checks the labels against the same values. Order matters:
 * the frame on which scene 0 comes back is the base for the later frame numbers.
 */
#include <string>

#include <gtest/gtest.h>

#include "common/run_helpers.h"
#include "engine/core/format/number_format.h"
#include "game/bonus/catchFly.h"
#include "round/round_driver.h"

namespace {

TEST(bonusGame, longRoundLeadsThroughTheBonusGameBackToTheTitleScreen) {
    roundtest::Round r;
    r.to(roundtest::kStartFrame);
    ASSERT_TRUE(r.land(51));
    ASSERT_EQ(game::lotusLeafCreat::i, 55);

    // A jump the wrong way ends the long round.
    r.tap(r.padForNextLeaf() == "pad2" ? "pad1" : "pad2");
    // The frame bound turns a round that never ends into a failed test instead of an endless loop.
    while (!r.get<game::frogEmo>("frogEmo")->btnState) {
        ASSERT_LT(r.frame(), 100000);
        r.step();
    }
    EXPECT_EQ(r.run->settings().getInt("jump"), 52);
    r.tap("frogEmo");
    EXPECT_EQ(r.run->settings().getString("bonusGame"), "true");
    while (r.run->engine().sceneIndex() != 0) {
        ASSERT_LT(r.frame(), 100000);
        r.step();
    }
    // The title scene is built at the end of this frame; its first frame is the next one.
    long long titleLoaded = r.frame();
    // Has to be read here, before the bonus game writes its total over nowScore.
    int32_t roundScore = engine::clampToInt32(
        engine::parseInteger(r.run->settings().getString("nowScore")).value_or(0));
    EXPECT_GT(roundScore, 0);

    r.step();
    ASSERT_NE(r.run->world().findActive("mayflyObj_69"), nullptr);
    for (int k = 0; k < 5; ++k) {
        r.tap("bonusFrog");
        r.step(8);
    }
    r.to(titleLoaded + 721);
    EXPECT_EQ(test::text(*r.run, "text_timer"), "Bonus Game Clear!!");
    r.to(titleLoaded + 931);
    ASSERT_TRUE(test::object(*r.run, "closeButton")->activeSelf());
    // Five taps at the stored jump count of 52, times 100, add 26000, so a round score of 10000
    // would give 36000. The sum is made in 64 bits and clamped afterwards.
    int32_t total = engine::clampToInt32(static_cast<long long>(roundScore) + 5LL * 52 * 100);
    EXPECT_EQ(r.run->settings().getString("nowScore"), engine::toDecimal(total));
    EXPECT_EQ(test::text(*r.run, "text_total"), "Total score : " + engine::formatScore(total));
    EXPECT_EQ(r.run->settings().getString("bonusGame"), "false");

    r.tap("closeButton");
    r.step();
    EXPECT_EQ(r.run->engine().sceneIndex(), 0);
    EXPECT_FALSE(test::object(*r.run, "bonusFrog")->activeSelf());
    EXPECT_EQ(r.run->world().findActive("mayflyObj_0"), nullptr);
    EXPECT_EQ(test::text(*r.run, "text_highScore"),
              "High Score : " +
                  engine::formatScore(engine::parseInteger(r.run->settings().getString("myscore")).value_or(0)));
}

}  // namespace
