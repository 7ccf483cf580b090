/*
 * Plays the bonus game without a display and checks its flies, clock, catches, score and exits at
 * exact frames. A BonusRun takes script lines that set stored values and send taps or the back key
 * at given frames, and adds them before it boots the title scene. A test then steps forward to a
 * frame and reads texts, objects, fields and settings, often one frame early as well, to pin down
 * when a change happens. The frame constants form one timeline that the tests share, so a change
 * in the game's timing moves several of them together.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/run_helpers.h"
#include "game/bonus/catchFly.h"
#include "game/bonus/mayflyPos.h"

namespace {

constexpr long long kClockStart = 61;   // one second after the scene's first frame
constexpr long long kTallyStart = 721;  // eleven clock values later
// The later stages follow the tally at 60 frames a second: 721 + 60 = 781, another 60 gives 841,
// and 90 more give 931.
constexpr long long kTotalShown = 781;
constexpr long long kMedalAndStar = 841;
constexpr long long kCloseShown = 931;

std::string fly(int n) { return "mayflyObj_" + std::to_string(n); }

// The title scene in bonus mode, with extra script lines.
struct BonusRun {
    headless::Run run{test::options(0)};
    explicit BonusRun(const std::string& script = "") {
        // The result must be empty, which shows that the script was accepted. The bonusGame
        // setting has to be there before boot for the title scene to come up in bonus mode.
        EXPECT_TRUE(run.addScript("@0 set string bonusGame true\n" + script).empty());
        run.boot();
    }
    game::catchFly& frog() {
        engine::SceneObject* o = run.world().findAny("bonusFrog");
        // The function returns a reference, so a missing frog is recorded as a failure and this
        // blank object is returned in place of a null dereference. The test carries on from there.
        static game::catchFly none;
        if (!o || !o->behaviour<game::catchFly>()) {
            ADD_FAILURE() << "no catchFly on bonusFrog";
            return none;
        }
        return *o->behaviour<game::catchFly>();
    }
    bool exists(const std::string& name) { return run.world().findActive(name) != nullptr; }
    // Takes the lines out of the log, so a second call returns just what was logged since the
    // first.
    std::vector<std::string> logLines() { return run.engine().log().takeNew(); }
};

// taps(100, 3) gives taps at 100, 110 and 120. A catch takes 6 frames, so with the default gap
// each tap comes after the catch before it has ended.
std::string taps(long long first, int count, long long gap = 10) {
    std::string s;
    for (int k = 0; k < count; ++k) s += "@" + std::to_string(first + k * gap) + " tap bonusFrog\n";
    return s;
}

bool inBox(const engine::Vec3& p) {
    // Allows for float rounding when a fly is right on a wall of the box.
    const float eps = 1e-4f;
    return p.x >= -1.4f - eps && p.x <= 1.4f + eps && p.y >= -1 - eps && p.y <= 1 + eps && p.z >= 5 - eps &&
           p.z <= 6.5f + eps;
}

TEST(mayflyPos, seventyFliesHoverInsideTheirBoxFromTheirFirstFrame) {
    BonusRun b;
    b.run.stepTo(1);
    for (int n = 0; n < 70; ++n) EXPECT_TRUE(b.exists(fly(n))) << fly(n);
    EXPECT_FALSE(b.exists(fly(70)));

    // One flag for each of the three path points, set when some fly is heading there. All three
    // must be seen within the 240 frames.
    std::vector<bool> visited(3, false);
    std::vector<engine::Vec3> first;
    for (int n = 0; n < 70; ++n) first.push_back(b.run.world().findActive(fly(n))->position());
    for (long long f = 1; f <= 240; ++f) {
        b.run.stepTo(f);
        for (int n = 0; n < 70; ++n) {
            engine::SceneObject* o = b.run.world().findActive(fly(n));
            ASSERT_NE(o, nullptr);
            ASSERT_TRUE(inBox(o->position())) << fly(n) << " frame " << f;
            auto* path = o->behaviour<game::mayflyPos>();
            ASSERT_NE(path, nullptr);
            visited[static_cast<size_t>(path->nextPos)] = true;
            // Each fly has a single child, which must stay exactly on it.
            ASSERT_EQ(o->children().size(), 1u);
            EXPECT_EQ(o->children()[0]->position(), o->position());
        }
    }
    EXPECT_EQ(visited, (std::vector<bool>{true, true, true}));
    int moved = 0;
    for (int n = 0; n < 70; ++n)
        if (engine::distance(first[static_cast<size_t>(n)], b.run.world().findActive(fly(n))->position()) > 0.01f)
            ++moved;
    EXPECT_EQ(moved, 70);
}

TEST(catchFly, clockShowsElevenSecondsThenClearText) {
    BonusRun b;
    struct Case {
        long long frame;
        const char* text;
    };
    // The first value appears at 61 and holds for 60 frames, so "10s" is still up at 120 and "9s"
    // starts at 121. Ten steps later, at 661, "0s" appears and lasts until 720. Counting 10 down
    // to 0 gives eleven values.
    for (auto [frame, text] : std::initializer_list<Case>{{kClockStart - 1, ""},
                                                          {kClockStart, "10s"},
                                                          {kClockStart + 59, "10s"},
                                                          {kClockStart + 60, "9s"},
                                                          {kClockStart + 600, "0s"},
                                                          {kTallyStart - 1, "0s"},
                                                          {kTallyStart, "Bonus Game Clear!!"}}) {
        SCOPED_TRACE(frame);
        b.run.stepTo(frame);
        EXPECT_EQ(test::text(b.run, "text_timer"), text);
    }
    EXPECT_FALSE(b.frog().state);
    EXPECT_TRUE(b.frog().gameOver);
}

TEST(catchFly, tapsCatchFliesInNumberOrderOneAtATime) {
    // The tap at 12 falls inside the first catch and is ignored.
    BonusRun b("@10 tap bonusFrog\n@12 tap bonusFrog\n@30 tap bonusFrog\n");
    b.run.stepTo(10);
    // scaleBool stays true while a catch is under way and is false again once it completes at 16.
    EXPECT_TRUE(b.frog().scaleBool);
    EXPECT_TRUE(test::object(b.run, "tongue")->animation()->isPlaying("tong"));
    EXPECT_FLOAT_EQ(test::object(b.run, "tongue")->animation()->speed("tong"), 1.5f);
    engine::Vec3 flyAt = b.run.world().findActive(fly(0))->position();
    engine::Vec3 frogAt = test::object(b.run, "bonusFrog")->position();
    engine::Vec3 facing = test::object(b.run, "bonusFrog")->forward();
    // Both vectors have length 1, so a dot product of 1 means the frog already faces the fly in
    // the frame of the tap.
    EXPECT_NEAR(engine::dot(facing, engine::normalized(flyAt - frogAt)), 1.0f, 1e-4f);

    b.run.stepTo(15);
    EXPECT_TRUE(b.exists(fly(0)));
    EXPECT_EQ(b.frog().e, 0);
    b.run.stepTo(16);
    EXPECT_FALSE(b.exists(fly(0)));
    EXPECT_EQ(b.frog().e, 1);
    EXPECT_FALSE(b.frog().scaleBool);
    // The label follows the counter one frame later: e becomes 1 at 16 and the text changes at 17.
    EXPECT_EQ(test::text(b.run, "text_eaterNum"), "Eat : 0");
    b.run.stepTo(17);
    EXPECT_EQ(test::text(b.run, "text_eaterNum"), "Eat : 1");

    b.run.stepTo(36);
    // The tap at 30 completes at 36 and takes fly 1. Had the ignored tap at 12 been queued, fly 2
    // would be gone too.
    EXPECT_FALSE(b.exists(fly(1)));
    EXPECT_TRUE(b.exists(fly(2)));
    EXPECT_EQ(b.frog().e, 2);
    b.run.stepTo(37);
    EXPECT_EQ(test::text(b.run, "text_eaterNum"), "Eat : 2");
}

TEST(catchFly, tapsAfterTheLastFlyOnlyMakeTheirSound) {
    // Seven frames between taps leave room for each 6 frame catch. The first 70 taps empty the box
    // and the last two find no fly. The final tap is at 5 + 71 * 7 = 502, well before the clock
    // ends.
    BonusRun b(taps(5, 72, 7));
    b.run.stepTo(5 + 71 * 7 + 10);
    EXPECT_EQ(b.frog().e, 70);
    EXPECT_FALSE(b.frog().scaleBool);
    for (int n = 0; n < 70; ++n) EXPECT_FALSE(b.exists(fly(n))) << fly(n);
    EXPECT_EQ(test::text(b.run, "text_eaterNum"), "Eat : 70");
}

TEST(pointAdd, popupRisesFromTheFlyAndGoesAfterItsTime) {
    BonusRun b("@10 tap bonusFrog\n");
    b.run.stepTo(15);
    engine::Vec3 flyAt = b.run.world().findActive(fly(0))->position();
    b.run.stepTo(16);
    auto popup = [&]() -> engine::SceneObject* {
        // An object marked for destruction can still be in the list, so it is skipped and counts
        // as gone.
        for (auto& o : b.run.world().objects())
            if (o->clonedFrom() == "pointPopup" && !o->destroyPending()) return o.get();
        return nullptr;
    };
    ASSERT_NE(popup(), nullptr);
    // The fly still moved a little in this frame before the catch took its place.
    engine::Vec3 born = popup()->position();
    EXPECT_LT(engine::distance(born, flyAt), 1.0f / 60 + 1e-5f);
    b.run.stepTo(16 + 60);
    engine::Vec3 rise = popup()->position() - born;
    // The popup climbs half a unit in 60 frames, along the frog's own up direction rather than the
    // world's.
    EXPECT_NEAR(rise.length(), 0.5f, 1e-4f);
    EXPECT_NEAR(engine::dot(engine::normalized(rise), test::object(b.run, "bonusFrog")->up()), 1.0f, 1e-5f);
    // Counted from frame 17 the popup lasts 72 frames, or 1.2 seconds: it is still there at 88 and
    // gone at 89.
    b.run.stepTo(17 + 71);
    EXPECT_NE(popup(), nullptr);
    b.run.stepTo(17 + 72);
    EXPECT_EQ(popup(), nullptr);
}

TEST(catchFly, tallyAddsCatchesTimesJumpTimesHundredAndRaisesOnlyABeatenBest) {
    struct Case {
        const char* name;
        const char* nowScore;
        const char* myscore;
        int jump;
        int catches;
        const char* nowAfter;
        const char* bestAfter;
        const char* line;
    };
    // Twelve catches after 56 jumps earn 12 * 56 * 100 = 67,200, and with the last score of 1,000
    // the total is 68,200. In the next case the total only equals the best, and the leading zero
    // in "0100000" shows that the stored text was not rewritten. With no jumps three catches earn
    // nothing, so -195 stays. "12ab" counts as 0, which leaves 2 * 10 * 100 = 2,000.
    for (const Case& c : std::initializer_list<Case>{
             {"no catches keeps the last score", "58973", "100000", 56, 0, "58973", "100000", "Total score : 58,973"},
             {"twelve catches after 56 jumps", "1000", "0", 56, 12, "68200", "68200", "Total score : 68,200"},
             {"a total equal to the best leaves it alone", "32800", "0100000", 56, 12, "100000", "0100000",
              "Total score : 100,000"},
             {"a negative last score", "-195", "5", 0, 3, "-195", "5", "Total score : -195"},
             {"a huge bonus stops at the 32-bit limit", "5", "0", 2147483647, 1, "2147483647", "2147483647",
              "Total score : 2,147,483,647"},
             {"text that is no number reads 0", "12ab", "best", 10, 2, "2000", "2000", "Total score : 2,000"},
         }) {
        SCOPED_TRACE(c.name);
        std::string script = "@0 set string nowScore " + std::string(c.nowScore) + "\n@0 set string myscore " +
                             c.myscore + "\n@0 set int jump " + std::to_string(c.jump) + "\n" + taps(100, c.catches);
        BonusRun b(script);
        b.run.stepTo(kTotalShown - 1);
        // One frame before the total the settings must be untouched. The score, the best and the
        // bonusGame flag then all change by frame 781.
        EXPECT_EQ(b.run.settings().getString("nowScore"), c.nowScore);
        EXPECT_EQ(b.run.settings().getString("bonusGame"), "true");
        EXPECT_FALSE(test::object(b.run, "myScoreObj")->activeSelf());
        b.run.stepTo(kTotalShown);
        EXPECT_EQ(b.frog().e, c.catches);
        EXPECT_EQ(b.run.settings().getString("nowScore"), c.nowAfter);
        EXPECT_EQ(b.run.settings().getString("myscore"), c.bestAfter);
        EXPECT_EQ(b.run.settings().getString("bonusGame"), "false");
        EXPECT_EQ(test::text(b.run, "text_total"), c.line);
        EXPECT_TRUE(test::object(b.run, "myScoreObj")->activeSelf());
        EXPECT_TRUE(test::object(b.run, "scoreInput")->activeSelf());
    }
}

TEST(catchFly, storedScoresThatAreNotNumbersAreLoggedWhenRead) {
    BonusRun b("@0 set string nowScore 12ab\n@0 set string myscore best\n");
    b.run.stepTo(kTotalShown - 1);
    // Throws away what was logged so far, so only the readings made for the total are counted.
    b.logLines();
    b.run.stepTo(kTotalShown);
    std::vector<std::string> lines = b.logLines();
    auto mentions = [&](const std::string& key) {
        int n = 0;
        // The comparison adds 1 for each line that holds the key in quotes.
        for (const auto& l : lines) n += l.find("\"" + key + "\"") != std::string::npos;
        return n;
    };
    EXPECT_EQ(mentions("nowScore"), 1);
    EXPECT_EQ(mentions("myscore"), 1);
}

TEST(catchFly, aCatchStillFlyingWhenTheClockEndsShowsButDoesNotCount) {
    // Pressed at 717 the catch completes at 723, after the tally took the count; the tap at 730 is too late.
    BonusRun b("@0 set int jump 56\n@717 tap bonusFrog\n@730 tap bonusFrog\n");
    b.run.stepTo(kTotalShown);
    // The tally took the count while it was still 0, so 0 * 56 * 100 adds nothing, although the
    // counter and the label go on to 1.
    EXPECT_EQ(b.frog().bonusScore, 0);
    EXPECT_EQ(b.frog().e, 1);
    EXPECT_FALSE(b.exists(fly(0)));
    EXPECT_TRUE(b.exists(fly(1)));
    EXPECT_EQ(test::text(b.run, "text_eaterNum"), "Eat : 1");
}

TEST(catchFly, endShowsMedalAndStarThenTheCloseButton) {
    BonusRun b;
    // Finds spawned objects by the name of what they were cloned from, so a test can also check
    // that there is exactly one.
    auto clones = [&](const std::string& from) {
        std::vector<engine::SceneObject*> out;
        for (auto& o : b.run.world().objects())
            if (o->clonedFrom() == from) out.push_back(o.get());
        return out;
    };
    b.run.stepTo(kMedalAndStar - 1);
    EXPECT_TRUE(clones("bonusMedal").empty());
    EXPECT_TRUE(clones("bonusStar").empty());
    b.run.stepTo(kMedalAndStar);
    ASSERT_EQ(clones("bonusMedal").size(), 1u);
    ASSERT_EQ(clones("bonusStar").size(), 1u);
    EXPECT_EQ(clones("bonusMedal")[0]->position(), (engine::Vec3{0, 0.35f, 6.5f}));
    EXPECT_EQ(clones("bonusStar")[0]->position(), (engine::Vec3{-50, 0.8f, 0.8f}));
    b.run.stepTo(kCloseShown - 1);
    EXPECT_FALSE(test::object(b.run, "closeButton")->activeSelf());
    b.run.stepTo(kCloseShown);
    EXPECT_TRUE(test::object(b.run, "closeButton")->activeSelf());
}

TEST(bonusClose, closeButtonReturnsToTheTitleScreen) {
    BonusRun b("@935 tap closeButton\n");
    b.run.stepTo(937);
    EXPECT_TRUE(b.run.problems().empty());
    EXPECT_EQ(b.run.engine().sceneIndex(), 0);
    // The bonus game runs in scene 0 too, so the scene index alone proves little. The inactive
    // frog and the missing flies show that the title is back in its ordinary form.
    EXPECT_FALSE(test::object(b.run, "bonusFrog")->activeSelf());
    EXPECT_FALSE(b.exists(fly(1)));
    EXPECT_EQ(b.run.settings().getString("bonusGame"), "false");
}

TEST(catchFly, backKeyAbandonsTheBonusGameWithoutItsPoints) {
    BonusRun b("@0 set string nowScore 5000\n@0 set int jump 56\n" + taps(100, 2) + "@300 back\n");
    b.run.stepTo(301);
    EXPECT_EQ(b.run.settings().getString("bonusGame"), "false");
    // The two catches would have been worth 2 * 56 * 100 = 11,200 points, but the stored score
    // stays at 5000.
    EXPECT_EQ(b.run.settings().getString("nowScore"), "5000");
    EXPECT_FALSE(test::object(b.run, "bonusFrog")->activeSelf());
    // Fly 5 was not caught, so it can only be missing because the bonus game was left.
    EXPECT_FALSE(b.exists(fly(5)));
    // Steps past the time of the tally to show that the abandoned clock does not go on and write
    // its text.
    b.run.stepTo(kTallyStart + 10);
    EXPECT_EQ(test::text(b.run, "text_timer"), "");
}

}  // namespace
