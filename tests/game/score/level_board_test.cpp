/*
 * Drives the level board in the title scene by scripted taps and typing, and checks the last
 * scores, the names kept on the device and the request sent when a name is entered. Each test
 * passes its settings and inputs as a script to LevelBoard, which adds the server address, boots
 * the scene and switches on the board's camera. The board gets its data from settings, so the
 * tests fill these at frame 0 and read them back afterwards. The time format is also tested
 * directly.
 */
#include <string>

#include "common/run_helpers.h"
#include "game/score/onlineText.h"

namespace {

// The title scene with the level board's camera switched on, so that its buttons can be tapped.
struct LevelBoard {
    headless::Run run{test::options(0)};
    explicit LevelBoard(const std::string& script) {
        // The address goes first, so the test's own script lines can follow it unchanged. Lines
        // that fail to parse are reported here.
        auto bad = run.addScript("@0 set string serverUrl http://ranking.test\n" + script);
        EXPECT_TRUE(bad.empty());
        run.boot();
        test::object(run, "levelCamera")->setActive(true);
    }
    ~LevelBoard() {
        // Problems collected during the run fail the test at its end, even when its own checks
        // passed.
        for (const auto& p : run.problems()) ADD_FAILURE() << p;
    }
    engine::Vec3 board() { return run.world().findAny("scoreBoard")->position(); }
    // Looks up inactive objects too, which is what lets it answer false instead of finding
    // nothing.
    bool active(const char* name) { return run.world().findAny(name)->activeSelf(); }
};

TEST(buttonScore, slidesOutWithTheLevelTimesAndTheirUnwrappedTotalAndSlidesBack) {
    LevelBoard b(
        "@0 set float time1 60.05\n@0 set float time9 15\n@0 set string score1 A+\n@0 set string score9 C\n"
        "@3 tap btnLastScores\n@40 tap btnScoreClose\n");
    b.run.stepTo(4);
    EXPECT_FALSE(b.active("textTime"));
    const std::string gap = "            |              ";
    std::string expected = "1" + gap + "A+";
    // Levels without a stored score keep their row and just leave the last column empty.
    for (int k = 2; k <= 8; ++k) expected += "\n" + std::to_string(k) + gap;
    expected += "\n9" + gap + "C\nTotal      |              01:15:050";
    EXPECT_EQ(test::text(b.run, "text_scoreObj"), expected);
    EXPECT_EQ(test::text(b.run, "text_scoreTitle"), "Last Scores");
    // 60.05 + 15 = 75.05 s, written as 1 minute, 15 seconds and 050 milliseconds, with the plain
    // seconds stored beside it.
    EXPECT_EQ(b.run.settings().getString("totalTime"), "01:15:050");
    EXPECT_NEAR(b.run.settings().getFloat("timeTotal"), 75.05f, 1e-4);
    b.run.stepTo(30);
    EXPECT_EQ(b.board(), (engine::Vec3{-30, -0.5f, -1}));
    b.run.stepTo(40);
    // On the press frame the button is drawn slightly smaller, and by frame 70 it has its full
    // size again.
    EXPECT_EQ(b.run.world().findAny("btnScoreClose")->localScale(), (engine::Vec3{0.27f, 0.07f, 1}));
    b.run.stepTo(70);
    EXPECT_EQ(b.board(), (engine::Vec3{-36, -0.5f, -1}));
    EXPECT_EQ(b.run.world().findAny("btnScoreClose")->localScale(), (engine::Vec3{0.3f, 0.08f, 1}));
    EXPECT_TRUE(b.active("textTime"));
    EXPECT_FALSE(b.active("btnRankLv6"));
}

TEST(buttonScore, listsTheDeviceNamesNewestFirstEvenWhenANameHoldsAnEqualsSign) {
    // The level ends at the first equals sign and the time begins after the last, so
    // Lv9=a=b=60:00:000 yields the name a=b. There is no name2, so the list ends there and name3
    // stays unread.
    LevelBoard b(
        "@0 set string name0 Lv6=Ann_Lee=01:15:050\n@0 set string name1 Lv9=a=b=60:00:000\n"
        "@0 set string name3 Lv2=unread=00:01:000\n@3 tap btnMyRanking\n");
    b.run.stepTo(5);
    EXPECT_EQ(test::text(b.run, "text_RankName"), "Lv9: a=b\nLv6: Ann_Lee\n");
    EXPECT_EQ(test::text(b.run, "text_RankTime"), "|   60:00:000\n|   01:15:050\n");
    EXPECT_EQ(test::text(b.run, "text_scoreTitle"), "My Ranking");
    EXPECT_TRUE(b.active("RankWorldView"));
    EXPECT_TRUE(b.active("up"));
}

TEST(myScore, storesTheEnteredNameOnceAndSendsItToTheLevelScript) {
    struct Case {
        int level;
        const char* button;
        const char* typed;
        const char* entry;
        const char* url;
    };
    // The entry is filed under CurrentLevel - 1. Empty input and the untouched hint become noname,
    // spaces become underscores, and names are cut to twelve letters. Levels 6 to 8 have their own
    // address, 9 and 10 share one, and the Lv4 case and the save button send nothing.
    const Case cases[] = {
        {7, "btnSendName", "Ann Lee", "Lv6=Ann_Lee=01:15:050", "/app/qorv/web6.php?Ann_Lee=75.05"},
        {8, "btnSendName", "", "Lv7=noname=01:15:050", "/app/qorv/web7.php?noname=75.05"},
        {9, "btnSendName", "(Eng or Kor)", "Lv8=noname=01:15:050", "/app/qorv/web8.php?noname=75.05"},
        {11, "btnSendName", "abcdefghijklm", "Lv10=abcdefghijkl=01:15:050", "/app/qorv/web.php?abcdefghijkl=75.05"},
        {10, "btnSendName", "a=b&c", "Lv9=a=b&c=01:15:050", "/app/qorv/web.php?a%3db%26c=75.05"},
        // Never cut inside a character: the emoji does not fit whole after eleven letters.
        {10, "btnSendName", "abcdefghijk\xF0\x9F\x98\x80", "Lv9=abcdefghijk=01:15:050",
         "/app/qorv/web.php?abcdefghijk=75.05"},
        {5, "btnSendName", "\xEA\xB9\x80 \xEC\xB2\xA0", "Lv4=\xEA\xB9\x80_\xEC\xB2\xA0=01:15:050", ""},
        {8, "btnSaveName", "Bob", "Lv7=Bob=01:15:050", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // name0 is already taken, so the new entry has to go to name1, and an empty name2 later
        // shows it was stored once.
        LevelBoard b(
            "@0 set float time1 75.05\n@0 set string totalTime 01:15:050\n@0 set float timeTotal 75.05\n"
            "@0 set string name0 Lv1=first=00:10:000\n@0 set int CurrentLevel " +
            std::to_string(c.level) + "\n@3 tap btnNameInput\n@6 tap " + c.button + "\n@9 type " + c.typed +
            "\n@10 done\n");
        b.run.stepTo(5);
        EXPECT_TRUE(b.active("RankWorld"));
        EXPECT_FALSE(b.active("btnNameInput"));
        EXPECT_EQ(test::text(b.run, "text_inputTotal"), std::to_string(c.level - 1) + " Total    |          01:15:050");
        EXPECT_EQ(b.active("buttonNextLevel"), c.level < 7);
        b.run.stepTo(10);
        EXPECT_EQ(b.run.settings().getString("name1"), c.entry);
        EXPECT_EQ(b.run.settings().getString("name2"), "");
        auto& sent = b.run.http().sent();
        if (*c.url) {
            // An assertion, because the next line indexes the first request.
            ASSERT_EQ(sent.size(), 1u);
            // Equals and ampersand are escaped in the address but kept as typed in the stored
            // entry.
            EXPECT_EQ(sent[0].pending->request.url, std::string("http://ranking.test") + c.url);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_FALSE(b.run.world().findAny("RankWorld")->activeSelf()) << "title scene loaded afresh";
    }
}

TEST(myScore, totalTimeShowsWholeMinutesAndThreeDigitMilliseconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    // 59.9996 rounds to 60.000 and must carry into the minutes, 3600 stays 60 minutes since there
    // is no hour field, and negative input shows as zero.
    for (const Case& c : {Case{75.05, "01:15:050"}, Case{75.5, "01:15:500"}, Case{3600, "60:00:000"},
                          Case{59.9996, "01:00:000"}, Case{0, "00:00:000"}, Case{-3, "00:00:000"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(game::online::formatTotalTime(c.seconds), c.text);
    }
}

}  // namespace
