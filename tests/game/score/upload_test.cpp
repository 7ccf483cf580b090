/*
 * Drives the score upload in headless runs, from the tap on the control through typing a name to
 * the request, its status text and the return to the title scene. Most tests use Upload, which
 * shows the control by hand; two play on until the game offers it by itself. Scripts name the
 * frame in which a tap, a typed name or a reply happens, so frame numbers in scripts and checks
 * belong together. A scripted reply arrives the given number of frames after its own frame, and
 * one second is 60 frames.
 */
#include <string>

#include "common/run_helpers.h"
#include "game/round/lotusLeafCreat.h"

namespace {

// The title scene with the bonus game's upload control shown, as the bonus tally leaves it.
struct Upload {
    headless::Run run{test::options(0)};
    explicit Upload(const std::string& nowScore, int counter) {
        run.addScript("@0 set string serverUrl http://ranking.test\n@0 set string nowScore " + nowScore + "\n");
        // The score is set by script before the boot and the static leaf counter after it, and the
        // control gets a frame to become active. Scripts of the tests therefore start at frame 3.
        run.boot();
        game::lotusLeafCreat::i = counter;
        run.stepTo(1);
        test::object(run, "scoreInput")->setActive(true);
        run.stepTo(2);
    }
    void script(const std::string& text) {
        auto bad = run.addScript(text);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(bad.empty()) << bad.front();
    }
    ~Upload() {
        for (const auto& p : run.problems()) ADD_FAILURE() << p;
    }
    // Looked up afresh each time, because the return to the title replaces the scene and its
    // objects.
    engine::SceneObject* control() { return run.world().findAny("scoreInput"); }
    std::string status() { return test::text(run, "text_uploadStatus"); }
    // A missing request gives a text that matches no expected body, so the comparison fails with a
    // clear message and does not read past the list.
    std::string sentBody(size_t k = 0) {
        auto& sent = run.http().sent();
        return k < sent.size() ? sent[k].pending->request.body : "<nothing sent>";
    }
};

TEST(scoreUpload, sendsTheScoreWithTheEscapedNameAndTheJumpField) {
    // In the bodies the name is escaped twice, first by itself and then with the whole form: "="
    // becomes %3d and then %253d, while the separators around the name are escaped once, as %3D
    // and %2C. The last field is the counter less 4 in three digits, so 57 gives 053 and 104 gives
    // 100. An empty name and the field's hint text are both sent as "noname", and an eleventh
    // letter is dropped.
    struct Case {
        const char* name;
        const char* score;
        int counter;
        const char* body;
    };
    // Script text: a backslash is written twice.
    const Case cases[] = {
        {"Ann Lee", "58973", 57, "dataCHK=58973&dataWrite=58973%3DAnn%2BLee%2C053"},
        {"", "100", 13, "dataCHK=100&dataWrite=100%3Dnoname%2C009"},
        {"(Eng or Kor)", "100", 14, "dataCHK=100&dataWrite=100%3Dnoname%2C010"},
        {"a=b,c", "-195", 103, "dataCHK=-195&dataWrite=-195%3Da%253db%252cc%2C099"},
        {"abcdefghij", "7", 104, "dataCHK=7&dataWrite=7%3Dabcdefghij%2C100"},
        {"abcdefghijk", "7", 104, "dataCHK=7&dataWrite=7%3Dabcdefghij%2C100"},
        // Hangul: one unit per syllable, three escaped bytes each.
        {"\xEA\xB9\x80\xEC\xB2\xA0", "5", 60, "dataCHK=5&dataWrite=5%3D%25ea%25b9%2580%25ec%25b2%25a0%2C056"},
        // The emoji takes two units and does not fit whole after nine letters: it is left out, not split.
        {"abcdefghi\xF0\x9F\x98\x80", "5", 60, "dataCHK=5&dataWrite=5%3Dabcdefghi%2C056"},
        // A stray byte that is no character travels as U+FFFD, never as broken UTF-8.
        {"ab\xFF"
         "cd",
         "1", 60, "dataCHK=1&dataWrite=1%3Dab%25ef%25bf%25bdcd%2C056"},
        {"@&;:<>?\"'/", "1", 60, "dataCHK=1&dataWrite=1%3D%2540%2526%253b%253a%253c%253e%253f%2522%2527%252f%2C056"},
        {"\\\\!#%+$,{}|", "1", 60, "dataCHK=1&dataWrite=1%3D%255c%2521%2523%2525%252b%2524%252c%257b%257d%257c%2C056"},
        {"^[]`~ a", "1", 60, "dataCHK=1&dataWrite=1%3D%255e%255b%255d%2560%7E%2Ba%2C056"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Upload u(c.score, c.counter);
        u.script("@3 tap scoreInput\n@10 type " + std::string(c.name) +
                 "\n@11 done\n@11 reply W_padrank.php 200 1 good\n");
        // Typing is finished in frame 11, so the request is out by now.
        u.run.stepTo(12);
        ASSERT_EQ(u.run.http().sent().size(), 1u);
        EXPECT_EQ(u.run.http().sent()[0].pending->request.url, "http://ranking.test/app/padrank/W_padrank.php");
        EXPECT_EQ(u.sentBody(), c.body);
    }
}

TEST(scoreUpload, withoutALeafCounterTheJumpFieldComesFromTheStoredLandingsAndIsNeverNegative) {
    struct Case {
        const char* storedJump;
        const char* body;
    };
    // With a leaf counter of 0 the stored landings are used, less 1: 52 gives 051. Without a
    // stored value the result would be -1, and 000 is sent.
    for (const Case& c :
         {Case{"52", "dataCHK=900&dataWrite=900%3DAnn%2C051"}, Case{"", "dataCHK=900&dataWrite=900%3DAnn%2C000"}}) {
        SCOPED_TRACE(c.storedJump);
        Upload u("900", 0);
        // The empty case leaves the setting unset. Otherwise it is stored in the same frame as the
        // tap, by an earlier script line.
        if (*c.storedJump) u.script(std::string("@3 set int jump ") + c.storedJump + "\n");
        u.script("@3 tap scoreInput\n@10 type Ann\n@11 done\n");
        u.run.stepTo(12);
        EXPECT_EQ(u.sentBody(), c.body);
    }
}

TEST(scoreUpload, theBonusGameOfAFreshRunUploadsWithTheStoredLandings) {
    headless::Run run(test::options(0));
    // Here the game reaches the upload control by its own tally, and the 54 stored landings must
    // arrive as 053.
    run.addScript("@0 set string bonusGame true\n@0 set string nowScore 58973\n@0 set int jump 54\n");
    run.boot();
    // The control is hidden at first. The loop below waits for it, and its limit of 3000 frames
    // keeps a tally that never ends from hanging the test.
    engine::SceneObject* control = test::object(run, "scoreInput");
    while (!control->activeInHierarchy() && run.engine().frame() < 3000) run.stepFrames(1);
    ASSERT_TRUE(control->activeInHierarchy()) << "the bonus tally offers the upload";
    // The frame in which the control appears is not fixed, so the input is planned relative to it,
    // starting two frames ahead.
    long long f = run.engine().frame();
    auto bad = run.addScript("@" + std::to_string(f + 2) + " tap scoreInput\n@" + std::to_string(f + 5) +
                             " type Ann Lee\n@" + std::to_string(f + 6) + " done\n");
    EXPECT_TRUE(bad.empty());
    run.stepTo(f + 7);
    ASSERT_EQ(run.http().sent().size(), 1u);
    EXPECT_EQ(run.http().sent()[0].pending->request.body, "dataCHK=58973&dataWrite=58973%3DAnn%2BLee%2C053");
    EXPECT_TRUE(run.problems().empty());
}

TEST(scoreUpload, theRoundsScorePanelUploadsTheTalliedScoreAndOpensTheTitle) {
    headless::Run run(test::options(1));
    // In frame 250 the leaf counter is set to 60, which makes 60 - 4 = 56 landings, and then the
    // round is ended; the counter has to be set first.
    run.addScript(
        "@0 set string serverUrl http://ranking.test\n@250 class-value lotusLeafCreat.i 60\n"
        "@250 call screen stateReturn 0\n");
    run.boot();
    engine::SceneObject* control = test::object(run, "scoreInput");
    while (!control->activeInHierarchy() && run.engine().frame() < 3000) run.stepFrames(1);
    ASSERT_TRUE(control->activeInHierarchy()) << "the tally offers the upload after 56 landings";
    long long f = run.engine().frame();
    // The reply comes two frames after the name is confirmed, in f + 8, and the title scene
    // follows 60 frames later, in f + 68.
    run.addScript("@" + std::to_string(f + 2) + " tap scoreInput\n@" + std::to_string(f + 5) + " type Ann\n@" +
                  std::to_string(f + 6) + " done\n@" + std::to_string(f + 6) + " reply W_padrank.php 200 2 good\n");
    run.stepTo(f + 8);
    // The tallied score is not known beforehand, so it is read back from the settings and must
    // stand in both fields of the body.
    const std::string score = run.settings().getString("nowScore");
    ASSERT_EQ(run.http().sent().size(), 1u);
    EXPECT_EQ(run.http().sent()[0].pending->request.body, "dataCHK=" + score + "&dataWrite=" + score + "%3DAnn%2C056");
    EXPECT_EQ(test::text(run, "text_uploadStatus"), "write completed..");
    run.stepTo(f + 68);
    EXPECT_EQ(run.engine().sceneIndex(), 0);
    EXPECT_EQ(run.settings().getString("bonusGame"), "false");
    EXPECT_TRUE(run.problems().empty());
}

TEST(scoreUpload, reportsStoredOnlyForAGoodReplyAndReturnsToTheTitleOneSecondLater) {
    struct Case {
        const char* reply;
        const char* status;
    };
    // Only the exact text "good" with a good status counts as stored. A line break after it, an
    // empty body or a 500 with the right text all end as a failure.
    const Case cases[] = {
        {"reply W_padrank.php 200 5 good", "write completed.."},
        {"reply W_padrank.php 500 5 good", "write fail.."},
        {"reply W_padrank.php 200 5 ", "write fail.."},
        {"reply W_padrank.php 200 5 good\\n", "write fail.."},
        {"reply W_padrank.php 200 5 <html>garbled</html>", "write fail.."},
        {"reply-error W_padrank.php 5 connection refused", "write fail.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Upload u("58973", 57);
        u.script("@3 tap scoreInput\n@10 type Ann\n@20 done\n@20 " + std::string(c.reply) + "\n");
        // The name is confirmed in frame 20 and the reply takes five frames, so the upload is
        // still under way here.
        u.run.stepTo(21);
        EXPECT_EQ(u.status(), "now writing..");
        u.run.stepTo(26);
        EXPECT_EQ(u.status(), c.status);
        // The reply of frame 25 starts a wait of 60 frames. Frame 84 is the last one of the old
        // scene, and frame 85 shows the new one.
        u.run.stepTo(84);
        EXPECT_TRUE(u.control()->activeSelf()) << "still the same scene";
        u.run.stepTo(85);
        // The control was made active by hand, so finding it inactive shows that the scene was
        // built again.
        EXPECT_FALSE(u.run.world().findAny("scoreInput")->activeSelf()) << "title scene loaded afresh";
        EXPECT_EQ(u.run.settings().getString("bonusGame"), "false");
        EXPECT_EQ(u.run.http().sent().size(), 1u);
    }
}

TEST(scoreUpload, pressesWhileThePostIsInFlightNeverSendTheScoreTwice) {
    Upload u("58973", 57);
    // The reply is due in frame 51, so the taps in frames 15 and 25 and the second name all fall
    // into the wait.
    u.script(
        "@3 tap scoreInput\n@10 type Ann\n@11 done\n@11 reply W_padrank.php 200 40 good\n"
        "@15 tap scoreInput\n@20 type Bob\n@21 done\n@25 tap scoreInput\n");
    u.run.stepTo(60);
    EXPECT_EQ(u.run.http().sent().size(), 1u);
    // The later taps do not even open the keyboard, so the name Bob has nowhere to go.
    EXPECT_EQ(u.run.keyboard().timesOpened(), 1);
    EXPECT_EQ(u.status(), "write completed..");
    // The ignored presses must not leave the control drawn in its smaller, pressed size.
    EXPECT_EQ(u.control()->localScale(), (engine::Vec3{1, 1, 1}));
}

TEST(scoreUpload, aServerSlowerThanTheThirtySecondTimerLeavesWithTheUploadAbandoned) {
    Upload u("58973", 57);
    // The reply would come only around frame 5011, long after the timer has run out.
    u.script("@3 tap scoreInput\n@10 type Ann\n@11 done\n@11 reply W_padrank.php 200 5000 good\n");
    // The release in frame 4 starts the 30-second timer: it resumes 1800 frames later.
    u.run.stepTo(1803);
    EXPECT_EQ(u.status(), "now writing..");
    // Frame 4 plus 30 times 60 frames is 1804; one frame earlier the old scene still shows "now
    // writing..".
    u.run.stepTo(1804);
    EXPECT_FALSE(u.run.world().findAny("scoreInput")->activeSelf());
    EXPECT_EQ(u.run.settings().getString("bonusGame"), "false");
    // Nearly a hundred frames more, to show that the abandoned upload is not sent again.
    u.run.stepTo(1900);
    EXPECT_EQ(u.run.http().sent().size(), 1u);
}

}  // namespace

TEST(scoreUpload, theUploadAndRankingButtonsLoseAnEighthOfWidthAndHeightWhilePressedAndKeepTheirDepth) {
    for (const char* name : {"scoreInput", "btn_ScoreRank", "btn_BestScoreRank"}) {
        SCOPED_TRACE(name);
        Upload u("58973", 57);
        engine::SceneObject* button = u.run.world().findAny(name);
        // The size at rest is measured and not assumed, since the buttons need not share one
        // scale.
        engine::Vec3 rest = button->localScale();
        // Press and release are two frames apart, so frame 4 sees the button held and frame 6 sees
        // it let go.
        u.script(std::string("@3 press ") + name + "\n@5 release " + name + "\n");
        u.run.stepTo(4);
        // An eighth less means a factor of 0.875 on x and y, so a scale of 1 becomes 0.875, while
        // z stays as it is.
        EXPECT_EQ(button->localScale(), (engine::Vec3{rest.x - rest.x * 0.125f, rest.y - rest.y * 0.125f, rest.z}));
        u.run.stepTo(6);
        EXPECT_EQ(button->localScale(), rest);
    }
}
