/*
 * Checks how the score panel turns a finished round into a score, stores it and shows it.
 * openPanel plants the leaf counter, clock and bonus and activates the panel so that the tally
 * starts in kPanelFrame. The score is stored in that same frame, but its text and the upload
 * control come only at kShownFrame, so tests look at the settings first and at the scene later.
 * The last test reaches the panel through the normal end of a round instead.
 */
#include <gtest/gtest.h>

#include "common/run_helpers.h"
#include "game/score/score.h"

namespace {

constexpr long long kPanelFrame = 5;                  // the panel is shown just before this frame
constexpr long long kShownFrame = kPanelFrame + 240;  // four seconds later

struct Round {
    int counter;
    const char* clock;
    int bonus;
};

// A round scene whose score panel opens with the given leaf counter, clock text and bonus points.
void openPanel(headless::Run& run, const Round& r) {
    run.addScript("@" + std::to_string(kPanelFrame) + " class-value lotusLeafCreat.i " + std::to_string(r.counter) +
                  "\n@" + std::to_string(kPanelFrame) + " text text_time " + r.clock + "\n@" +
                  std::to_string(kPanelFrame) + " set int bonusScore " + std::to_string(r.bonus) + "\n");
    run.boot();
    run.stepTo(kPanelFrame - 1);
    test::object(run, "scorePanel")->setActive(true);
    run.stepTo(kPanelFrame);
}

bool logMentions(headless::Run& run, const std::string& word) {
    // Kept in a local because the loop walks a part of it and needs the whole to stay alive.
    auto dump = run.dump();
    for (const auto& line : dump["log"])
        if (line.get<std::string>().find(word) != std::string::npos) return true;
    return false;
}

TEST(score, talliesTheWorkedRoundsAndShowsThemFourSecondsLater) {
    struct Case {
        Round round;
        const char* stored;
        const char* total;
        const char* bonusLine;
    };
    // The score is n * 1000 + rate * n * n, minus the clock in hundredths, plus the bonus, with n
    // = counter - 3. For 53 and 35.27 that is 50000 + 5 * 2500 - 3527 = 58973. Counter 4 gives
    // 1000 + 5 - 1200 = -195. The thousands commas of the clock text are skipped, a bonus of 1
    // shows as 01, and a bonus of 0 shows no line.
    for (auto c :
         std::initializer_list<Case>{{{53, "35.27", 0}, "58973", "Total score : 58,973", ""},
                                     {{103, "80.25", 1500}, "393475", "Total score : 393,475", "(Bonus Score : 1,500)"},
                                     {{4, "12.00", 0}, "-195", "Total score : -195", ""},
                                     {{4, "1,000.00", 1}, "-98994", "Total score : -98,994", "(Bonus Score : 01)"}}) {
        SCOPED_TRACE(c.stored);
        headless::Run run(test::options(1));
        openPanel(run, c.round);
        EXPECT_EQ(run.settings().getString("nowScore"), c.stored);  // stored before the wait
        run.stepTo(kShownFrame - 1);
        EXPECT_EQ(test::text(run, "text_score"), "");
        run.stepTo(kShownFrame);
        EXPECT_EQ(test::text(run, "text_score"), c.total);
        EXPECT_EQ(test::text(run, "text_bonusScore"), c.bonusLine);
    }
}

TEST(score, distanceBonusRateStepsAtEveryBandEdge) {
    struct Case {
        int n;
        long long rate;
    };
    // The cases stand on the two sides of each band edge. At n = 60 the rate 5 gives 60000 + 18000
    // = 78000, and at n = 61 the rate 10 gives 61000 + 37210 = 98210.
    for (auto c : std::initializer_list<Case>{{60, 5},   {61, 10},   {75, 10},   {76, 20},   {90, 20},   {91, 30},
                                              {105, 30}, {106, 40},  {120, 40},  {121, 50},  {135, 50},  {136, 60},
                                              {150, 60}, {151, 70},  {170, 70},  {171, 80},  {190, 80},  {191, 90},
                                              {210, 90}, {211, 100}, {220, 100}, {221, 140}, {240, 140}, {241, 180}}) {
        SCOPED_TRACE(c.n);
        headless::Run run(test::options(1));
        // The counter runs three ahead of n, and a zero clock and bonus leave just the distance
        // part in the stored score.
        openPanel(run, {c.n + 3, "0.00", 0});
        long long n = c.n;
        EXPECT_EQ(run.settings().getString("nowScore"), std::to_string(n * 1000 + c.rate * n * n));
    }
}

TEST(score, bestIsCreatedAtZeroAndReplacedOnlyWhenBeatenWhileTheLastScoreIsAlwaysWritten) {
    struct Case {
        const char* best;
        Round round;
        const char* bestAfter;
        bool logsBadBest;
    };
    // A missing best becomes 0 and stays there when the round ends at -195. An equal score leaves
    // the best as it is, and one point more replaces it. The unreadable 99ab is logged and gives
    // way to 58973, but a negative round leaves its text in place.
    for (auto c : std::initializer_list<Case>{{nullptr, {4, "12.00", 0}, "0", false},
                                              {"58973", {53, "35.27", 0}, "58973", false},
                                              {"58972", {53, "35.27", 0}, "58973", false},
                                              {"99ab", {53, "35.27", 0}, "58973", true},
                                              {"99ab", {4, "12.00", 0}, "99ab", true}}) {
        SCOPED_TRACE(std::string(c.best ? c.best : "<none>") + " " + c.round.clock);
        headless::Run run(test::options(1));
        if (c.best) run.settings().setString("myscore", c.best);
        // Garbage in the last score must not matter, since the tally overwrites it whatever the
        // round was worth.
        run.settings().setString("nowScore", "not a number");
        openPanel(run, c.round);
        EXPECT_EQ(run.settings().getString("myscore"), c.bestAfter);
        // Counter 4 marks the rounds with clock 12.00, worth -195; the others are the 58973 round.
        EXPECT_EQ(run.settings().getString("nowScore"), c.round.counter == 4 ? "-195" : "58973");
        EXPECT_EQ(logMentions(run, "myscore"), c.logsBadBest);
    }
}

TEST(score, uploadControlAppearsOnlyAfterMoreThanFiftyJumps) {
    struct Case {
        int counter;
        bool shown;
    };
    // Counter 53 is exactly 50 jumps and not enough; 54 makes 51.
    for (auto c : std::initializer_list<Case>{{53, false}, {54, true}}) {
        SCOPED_TRACE(c.counter);
        headless::Run run(test::options(1));
        openPanel(run, {c.counter, "10.00", 0});
        // One frame early the control must still be hidden, even in the round that earns it.
        run.stepTo(kShownFrame - 1);
        EXPECT_FALSE(test::object(run, "scoreInput")->activeSelf());
        run.stepTo(kShownFrame);
        EXPECT_EQ(test::object(run, "scoreInput")->activeSelf(), c.shown);
    }
}

TEST(score, veryLongRoundsClampToTheThirtyTwoBitRangeInsteadOfWrapping) {
    struct Case {
        Round round;
        const char* stored;
    };
    // Counter 2000000 reaches about 180 * 4e12 = 7.2e14, far over the upper limit. The long clock
    // takes off 9,999,999,900 hundredths, far under the lower one. Both sums must be formed in a
    // wider type and clamped before they are narrowed.
    for (auto c :
         std::initializer_list<Case>{{{2000000, "0.00", 0}, "2147483647"}, {{4, "99,999,999.00", 0}, "-2147483648"}}) {
        SCOPED_TRACE(c.stored);
        headless::Run run(test::options(1));
        openPanel(run, c.round);
        EXPECT_EQ(run.settings().getString("nowScore"), c.stored);
        // The value kept in the component is compared as well, so that it cannot differ from the
        // stored text.
        EXPECT_EQ(std::to_string(test::object(run, "text_score")->behaviour<game::score>()->resScore), c.stored);
    }
}

TEST(score, theRoundEndOpensThePanelAndTheTallyShowsItsScore) {
    headless::Run run(test::options(1));
    // Counter and clock are planted in the frame that ends the round, so its usual play cannot
    // change them first.
    run.addScript("@5 class-value lotusLeafCreat.i 53\n@5 text text_time 35.27\n@5 call screen stateReturn 0\n");
    run.boot();
    engine::SceneObject* panel = test::object(run, "scorePanel");
    while (!panel->activeSelf() && run.engine().frame() < 200) run.stepFrames(1);
    ASSERT_TRUE(panel->activeSelf());
    // The opening frame is not fixed, so the later steps are counted from it. The loop above gives
    // up at frame 200, and the assertion then reports a panel that never opened.
    long long opened = run.engine().frame();
    EXPECT_TRUE(run.world().findActive("text_score") != nullptr);
    run.stepTo(opened + 1);  // the tally starts with the panel's first frame
    EXPECT_EQ(run.settings().getString("nowScore"), "58973");
    // 240 frames after the tally's start in frame opened + 1.
    run.stepTo(opened + 241);
    EXPECT_EQ(test::text(run, "text_score"), "Total score : 58,973");
    EXPECT_FALSE(test::object(run, "scoreInput")->activeSelf());
    EXPECT_TRUE(run.problems().empty());
}

}  // namespace
