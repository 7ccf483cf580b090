/*
 * Plays a whole long round with real taps, then misses on purpose and follows the end through the
 * stopped clock, the panels and the bubble to the title scene. Frames after the miss are counted
 * from the take-off.
 */
#include "game/round/operationArgs.h"
#include "round_driver.h"

namespace {

using roundtest::Round;

TEST(round, aPlayedLongRoundOffersTheBonusGameOnTheBubbleAndOpensIt) {
    Round r(3);
    ASSERT_TRUE(r.land(51)) << "lost at counter " << game::lotusLeafCreat::i;
    // The counter runs four ahead of the landings, 51 + 4 = 55, which is the value where a round
    // counts as long.
    EXPECT_EQ(game::lotusLeafCreat::i, 55);
    EXPECT_EQ(test::text(*r.run, "text_jump"), "Jump : 51");
    EXPECT_FLOAT_EQ(r.frog().speedAdd, 1.8f);
    EXPECT_FLOAT_EQ(r.rig().speed, 1.8f);
    EXPECT_EQ(r.run->world().findAny("lotusLeaf0"), nullptr) << "left behind and sunk";
    EXPECT_NEAR(r.obj("moveBase")->position().x, 10, 1e-4);

    while (!r.resting()) r.step();
    std::string right = r.padForNextLeaf();
    // Picks a pad that is certainly not the right one, so the frog jumps into the water.
    r.tap(right == "pad1" ? "pad3" : "pad1");
    const long long T = r.frame() - 1;  // the take-off frame
    ASSERT_TRUE(r.frog().stateFail);
    std::string clock = test::text(*r.run, "text_time");
    r.to(T + 30);
    EXPECT_FALSE(r.rig().start);
    r.step(30);
    EXPECT_EQ(test::text(*r.run, "text_time"), engine::formatN2(r.rig().timeValue));
    r.to(T + 90);
    engine::SceneObject* panel = r.run->world().findActive("gameOver");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(game::round::labelIn(panel)->text, "Game Over?");
    EXPECT_EQ(r.run->settings().getInt("jump"), 52);
    EXPECT_EQ(r.run->world().findActive("restart"), nullptr);

    // The offer goes live 60 frames after the panels, so this press comes just after it.
    r.to(T + 90 + 62);
    r.tap("frogEmo");
    EXPECT_EQ(r.run->settings().getString("bonusGame"), "true");
    // The tap ended on the release frame, and the scene changes 90 frames after that.
    r.step(89);
    EXPECT_EQ(r.run->engine().sceneIndex(), 1);
    r.step();
    EXPECT_EQ(r.run->engine().sceneIndex(), 0);
}

}  // namespace
