/*
 * Checks how a round ends: the stop after 0.5 s, the panels and bubble after 1.5 s, and the way
 * back to the title scene. The counter decides the path: from 55 on, the bubble offers the bonus
 * game, below that the restart button appears. Most tests use endRoundAt, which keeps the opening
 * leaf afloat, sets the counter and calls gameState(0) on frame 212, so all later frames count
 * from there. releaseBubbleIn then times a press against the moment the offer goes live.
 */
#include "game/round/operationArgs.h"
#include "round_driver.h"

namespace {

using roundtest::kStartFrame;
using roundtest::Round;

// The end-of-round panels the field shows; stand-ins where the scene has none yet.
void wirePanels(Round& r) {
    // Only empty pointers are filled, so panels the scene already wired stay in use. New ones
    // begin inactive because the tests check that the field switches them on.
    auto& f = r.field();
    if (!f.gameover) {
        engine::SceneObject& g = roundtest::ensure(*r.run, "gameOver", false);
        g.addLabel().text = "Game Over";
        f.gameover = &g;
    }
    if (!f.scoreObj) f.scoreObj = &roundtest::ensure(*r.run, "scorePanel", false);
    if (!f.restartObj) f.restartObj = &roundtest::ensure(*r.run, "restart", false);
    roundtest::ensure(*r.run, "text_score");
}

std::string gameOverText(Round& r) {
    engine::TextLabel* l = game::round::labelIn(r.obj("gameOver"));
    return l ? l->text : "<no label>";
}

std::string bubblePicture(Round& r) { return r.obj("frogEmo")->renderer()->material().texture; }

bool croaked(Round& r) {
    for (const auto& s : r.run->engine().soundsThisFrame())
        if (s.clip == "croak") return true;
    return false;
}

// Presses the bubble so that the release is handled in `frame`.
void releaseBubbleIn(Round& r, long long frame) {
    // A tap takes two frames, press then release, so it has to begin two frames before the wanted
    // one.
    r.to(frame - 2);
    r.tap("frogEmo");
}

// Ends a round whose counter stands at `counter` with the frog still on its opening leaf, in frame 212.
void endRoundAt(Round& r, int counter) {
    // The lifetime is read when the opening leaf's countdown begins at START, so it must be
    // changed before frame 211.
    r.to(100);
    r.field().destroyDelay = 1000;  // the opening leaf stays afloat, so only this end runs
    r.to(kStartFrame + 1);
    wirePanels(r);
    // Set right before the call so that no landing can change the counter in between.
    game::lotusLeafCreat::i = counter;
    r.field().gameState(0);
}

TEST(roundEnd, stopsShowsPanelsAndReturnsOnTheShortAndTheLongPath) {
    struct Case {
        int counter;
        bool longRound;
        long long titleFrame;
    };
    // 54 and 55 sit on either side of the limit. With no press the title returns after 35.5 s on
    // the short path and 31.5 s on the long one.
    for (auto c : std::initializer_list<Case>{{54, false, 212 + 2130}, {55, true, 212 + 1890}}) {
        SCOPED_TRACE(c.counter);
        Round r;
        endRoundAt(r, c.counter);
        // Read before the panels appear, because the long path replaces this text.
        std::string normalText = gameOverText(r);
        const long long E = 302;  // panels and bubble, 1.5 s after the end began
        r.to(241);
        EXPECT_TRUE(r.rig().start);
        r.step();
        EXPECT_FALSE(r.rig().start);
        EXPECT_FALSE(r.field().start);
        EXPECT_EQ(r.rig().mayflyLev, 2);

        r.to(E - 1);
        EXPECT_FALSE(r.obj("gameOver")->activeSelf());
        EXPECT_FALSE(r.run->settings().has("jump"));
        r.step();
        EXPECT_TRUE(r.obj("scorePanel")->activeSelf());
        EXPECT_TRUE(r.obj("gameOver")->activeSelf());
        EXPECT_EQ(gameOverText(r), c.longRound ? std::string("Game Over?") : normalText);
        EXPECT_EQ(r.run->settings().has("jump"), c.longRound);
        // The stored count is the counter less three, 55 - 3 = 52; on the short path nothing is
        // stored and the read gives 0.
        EXPECT_EQ(r.run->settings().getInt("jump"), c.longRound ? 52 : 0);
        engine::Vec3 frogAt = r.obj("frog")->position();
        EXPECT_EQ(r.obj("frogEmo")->position(), (frogAt + engine::Vec3{0.7f, 0.6f, 0.2f}));

        r.to(E + 59);
        // Pictures change at 60, 132 and 204 frames after the panels, 1.2 s apart. The short path
        // ends on emo_4 with the croak at the second change, the long path on emo_3 at the third.
        EXPECT_FALSE(r.get<game::frogEmo>("frogEmo")->btnState);
        r.step();
        EXPECT_EQ(bubblePicture(r), "emo_1");
        EXPECT_EQ(r.get<game::frogEmo>("frogEmo")->btnState, c.longRound);
        r.to(E + 132);
        EXPECT_EQ(bubblePicture(r), c.longRound ? "emo_2" : "emo_4");
        EXPECT_EQ(croaked(r), !c.longRound);
        r.to(E + 204);
        EXPECT_EQ(bubblePicture(r), c.longRound ? "emo_3" : "emo_4");
        EXPECT_EQ(croaked(r), c.longRound);

        r.to(E + 239);
        EXPECT_FALSE(r.obj("restart")->activeSelf());
        r.step();
        EXPECT_EQ(r.obj("restart")->activeSelf(), !c.longRound);

        r.to(c.titleFrame - 1);
        EXPECT_EQ(r.run->engine().sceneIndex(), 1);
        // Nobody pressed the bubble, so neither path may have written a choice.
        EXPECT_FALSE(r.run->settings().has("bonusGame"));
        r.step();
        EXPECT_EQ(r.run->engine().sceneIndex(), 0);
    }
}

TEST(roundEnd, aJumpTowardsALeafChangesNothing) {
    Round r;
    r.to(kStartFrame + 1);
    wirePanels(r);
    r.field().gameState(1);
    // This ends on frame 332, before the opening leaf would go on 391, so no other end can disturb
    // the result.
    r.step(120);
    EXPECT_TRUE(r.rig().start);
    EXPECT_TRUE(r.field().start);
    EXPECT_FALSE(r.obj("gameOver")->activeSelf());
    EXPECT_EQ(r.rig().mayflyLev, 0);
}

TEST(roundEnd, opensTheBonusGameOnlyForAReleaseOnceTheOfferIsLive) {
    struct Case {
        long long releaseFrame;
        const char* stored;
        long long titleFrame;
    };
    // The offer goes live in frame 362 after the inputs of that frame have been handled.
    for (auto c :
         std::initializer_list<Case>{{356, "false", 212 + 1890}, {362, "false", 212 + 1890}, {363, "true", 363 + 90}}) {
        SCOPED_TRACE(c.releaseFrame);
        Round r;
        endRoundAt(r, 55);
        releaseBubbleIn(r, c.releaseFrame);
        EXPECT_EQ(r.run->settings().getString("bonusGame"), c.stored);
        r.to(c.titleFrame - 1);
        EXPECT_EQ(r.run->engine().sceneIndex(), 1);
        if (std::string(c.stored) == "true") {
            EXPECT_FALSE(r.obj("gameOver")->activeSelf());
            EXPECT_FALSE(r.obj("text_score")->activeSelf());
            EXPECT_TRUE(r.obj("loadPanel")->activeSelf());
            // The closing animation may already be over one frame before the load, in which case
            // the panel rests at full scale.
            EXPECT_TRUE(r.obj("loadPanel")->animation()->isPlaying("close") ||
                        r.obj("loadPanel")->localScale() == (engine::Vec3{1, 1, 1}));
        }
        r.step();
        EXPECT_EQ(r.run->engine().sceneIndex(), 0);
    }
}

TEST(roundEnd, ignoresFurtherReleasesOnceTheBonusLoadHasBegun) {
    Round r;
    endRoundAt(r, 60);
    for (long long frame : {400, 420, 440}) releaseBubbleIn(r, frame);
    // A repeated release would search for panels the first one has hidden, and the failed search
    // would show up in the log.
    std::vector<std::string> lines = r.run->engine().log().takeNew();
    EXPECT_FALSE(roundtest::logged(lines, "\"gameOver\"")) << "no second look-up of the hidden panel";
    EXPECT_FALSE(roundtest::logged(lines, "\"text_score\""));
    // The load still counts from the first release on 400, so it comes on 490 and not 90 frames
    // after the last one.
    r.to(400 + 90 - 1);
    EXPECT_EQ(r.run->engine().sceneIndex(), 1);
    r.step();
    EXPECT_EQ(r.run->engine().sceneIndex(), 0);
    EXPECT_EQ(r.run->settings().getString("bonusGame"), "true");
}

TEST(roundEnd, putsTheBubbleOnTheSideOfTheFrogFacingTheMiddle) {
    struct Case {
        float frogX;
        float offset;
    };
    // The middle is x = 10, and a frog exactly on it gets the left side. For 8 the bubble lands at
    // 8 + 0.7 = 8.7.
    for (auto c : std::initializer_list<Case>{{10, -0.7f}, {9.99f, 0.7f}, {8, 0.7f}, {12, -0.7f}}) {
        SCOPED_TRACE(c.frogX);
        Round r;
        r.step();
        r.obj("frog")->setPosition({c.frogX, 3, -2.46f});
        auto* emo = r.get<game::frogEmo>("frogEmo");
        emo->frogEmotion(0);
        EXPECT_EQ(emo->frog_x, c.offset);
        EXPECT_EQ(emo->frogPos, (engine::Vec3{c.frogX, 3, -2.46f}));
        EXPECT_EQ(r.obj("frogEmo")->position(), (engine::Vec3{c.frogX + c.offset, 3.6f, -2.46f + 0.2f}));
    }
}

}  // namespace
