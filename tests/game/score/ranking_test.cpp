/*
 * Opens a ranking board in a headless run of the title scene and checks what a player would see:
 * rows, columns, medals, status text, scrolling and closing. Scripted input sends the read, a
 * scripted reply answers it some frames later, and the tests step to chosen frames and look scene
 * objects up by name. Board does the common setup and turns problems noted by the run into test
 * failures at the end. Rows appear over several frames, so a test has to step far enough before it
 * counts them; the name unescaping is checked directly, without a run.
 */
#include <string>

#include "common/run_helpers.h"
#include "game/score/onlineText.h"
#include "game/score/scoreRank.h"
#include "game/score/touchScroll.h"

namespace {

// The title scene with one ranking board opened by a tap in frame 3 (released in frame 4, when the read goes out).
struct Board {
    headless::Run run;
    explicit Board(const std::string& replyLine, const std::string& button = "btn_ScoreRank",
                   engine::ScreenSize screen = {1080, 1920})
        : run(test::options(0, 1, screen)) {
        // The reply line is script text: the number after the status is its delay in frames, so
        // "200 2" sent in frame 4 arrives around frame 6. A line break inside the reply is written
        // as an escaped \n, because a real one would end the script line.
        auto bad = run.addScript("@0 set string serverUrl http://ranking.test/\n@3 tap " + button + "\n@4 " +
                                 replyLine + "\n");
        EXPECT_TRUE(bad.empty());
        run.boot();
    }
    // Runs after the test body, so a problem noted in any frame the test stepped through fails it,
    // even when its own checks passed.
    ~Board() {
        for (const auto& p : run.problems()) ADD_FAILURE() << p;
    }
    // The helpers look objects up by name on each call and keep no pointers, so they still work
    // after the title scene has been loaded afresh.
    std::string column(const char* name) { return test::text(run, name); }
    bool active(const char* name) { return run.world().findAny(name)->activeSelf(); }
    // Counts only clones of rankBar hanging under rankViewObject; the template itself and clones
    // placed elsewhere do not count as rows.
    int bars() {
        int n = 0;
        for (const auto& o : run.world().objects())
            if (o->clonedFrom() == "rankBar" && o->parent() && o->parent()->name() == "rankViewObject") ++n;
        return n;
    }
    game::touchScroll& list() { return *run.world().findAny("rankBGScroll")->behaviour<game::touchScroll>(); }
};

TEST(scoreRank, buildsOneRowPerFinishedLineWithEachNameUnescapedOnItsOwn) {
    // Names holding "=", "," and a line break travel escaped; a part without a comma shows "?";
    // the unfinished last line is ignored.
    Board b(
        "reply R_padrank.php 200 2 58973=Ann+Lee,053\\n1234567=%ea%b9%80%ec%b2%a0%ec%88%98,12345\\n"
        "150000=a%3db%2cc%0ad,007\\n90=noComma\\n77=tail,001");
    // The reply is due in this frame (4 + 2). The row's objects exist already, but its text comes
    // one frame later, so the name column is still empty.
    b.run.stepTo(6);
    EXPECT_EQ(b.column("text_rankName"), "") << "first row labelled one frame after its clones";
    EXPECT_EQ(b.run.world().findAny("mdObj0")->position(), (engine::Vec3{-57.96f, 2.2f, 0.7f}));
    b.run.stepTo(10);
    EXPECT_EQ(b.column("text_rankView"), "\n   1\n   2\n   3\n   4");
    // The escaped line break shows as a space, so row r stays line r of every column.
    EXPECT_EQ(b.column("text_rankName"), "\nAnn Lee\n\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98\na=b,c d\nnoComma");
    // The jump field loses its leading zeros (053 gives 53) and is capped for display, so 12345
    // shows as 9999.
    EXPECT_EQ(b.column("text_rankJump"), "\n53\n9999\n7\n?");
    EXPECT_EQ(b.column("text_rankScore"), "\n58,973\n1,234,567\n150,000\n90");
    EXPECT_EQ(b.bars(), 4);
    engine::SceneObject* medal = b.run.world().findAny("mdObj1");
    ASSERT_NE(medal, nullptr);
    EXPECT_EQ(medal->parent()->name(), "rankViewObject");
    // Rows lie 0.5174 apart going down from 2.2, which puts the second medal at 1.6826.
    EXPECT_NEAR(medal->position().y, 2.2f - 0.5174f, 1e-4);
    EXPECT_EQ(medal->renderer()->sharedMaterial().name, "medalLevel_pre1");
    // The static keeps the score of the last row built. It is 90 and not 77, because the line with
    // 77 has no line break at its end.
    EXPECT_EQ(game::scoreRank::nowScore, 90);

    ASSERT_EQ(b.run.http().sent().size(), 1u);
    // The server address was set with a slash at its end, yet the joined address has just one
    // slash before "app".
    EXPECT_EQ(b.run.http().sent()[0].pending->request.url, "http://ranking.test/app/padrank/R_padrank.php");
    EXPECT_EQ(b.run.http().sent()[0].pending->request.body, "dataRead=read");
    EXPECT_TRUE(b.list().rankLoad);
    EXPECT_TRUE(b.active("btn_RankClose"));
    EXPECT_FALSE(b.active("btn_ScoreRank"));
    EXPECT_FALSE(b.active("loadingBar"));
    EXPECT_EQ(b.run.world().findAny("rankTitle")->renderer()->material().texture, "rank_title_week");
}

TEST(scoreRank, everyLineBreakOrControlInANameShowsAsASpace) {
    struct Case {
        const char* escaped;
        const char* shown;
    };
    // The replacement works per character, not per byte or per run: %0d%0a gives two spaces, while
    // the two bytes c2 85 and the three bytes e2 80 a8 give one each. A byte that is not valid
    // UTF-8 becomes U+FFFD, and ordinary Hangul passes unchanged.
    const Case cases[] = {{"a%0ab", "a b"},
                          {"a%0d%0ab", "a  b"},
                          {"tab%09", "tab "},
                          {"%00nul", " nul"},
                          {"del%7f", "del "},
                          {"nel%c2%85", "nel "},
                          {"ls%e2%80%a8ps%e2%80%a9", "ls ps "},
                          {"%ea%b9%80+ok", "\xEA\xB9\x80 ok"},
                          {"bad%ff", "bad\xEF\xBF\xBD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(game::online::oneLine(game::online::unescapeName(c.escaped)), c.shown);
    }
}

TEST(scoreRank, theBestBoardAsksForTheBestListAndShowsItsTitle) {
    // Same script as for the other board, only the tapped button differs, so the request body and
    // the title texture must follow from the button.
    Board b("reply R_padrank.php 200 1 10=Ann,001\\n", "btn_BestScoreRank");
    b.run.stepTo(8);
    EXPECT_EQ(b.run.http().sent()[0].pending->request.body, "dataRead=readBest");
    EXPECT_EQ(b.run.world().findAny("rankTitle")->renderer()->material().texture, "rank_title_best");
    EXPECT_EQ(b.column("text_rankName"), "\nAnn");
}

TEST(scoreRank, aTallScreenShowsTheCloseControlLowDown) {
    struct Case {
        engine::ScreenSize screen;
        engine::Vec3 close;
    };
    // The screens differ only in height, with ratios 16:9 and 18:9, so the change of position
    // comes from the screen's shape.
    for (const Case& c : {Case{{1080, 1920}, {-51.89f, 3.2f, 1.1f}}, Case{{1080, 2160}, {-50, -3.95f, 1}}}) {
        SCOPED_TRACE(c.screen.height);
        Board b("reply R_padrank.php 200 1 10=Ann,001\\n", "btn_ScoreRank", c.screen);
        b.run.stepTo(8);
        EXPECT_TRUE(b.active("btn_RankClose"));
        EXPECT_EQ(b.run.world().findAny("btn_RankClose")->position(), c.close);
    }
}

TEST(scoreRank, showsAtMostThreeHundredRows) {
    std::string body;
    // 350 finished lines, 50 more than the board shows, so the cut happens in the game and not for
    // lack of data.
    for (int k = 0; k < 350; ++k) body += std::to_string(1000 + k) + "=player" + std::to_string(k) + ",010\\n";
    Board b("reply R_padrank.php 200 1 " + body);
    // Rows are built over many frames; 320 leaves more than 300 frames after the reply.
    b.run.stepTo(320);
    EXPECT_EQ(b.bars(), 300);
    const std::string view = b.column("text_rankView");
    // Takes the text from the last line break on, which is the last row's number: 300, not 350.
    EXPECT_EQ(view.substr(view.rfind('\n')), "\n   300");
    EXPECT_TRUE(b.active("btn_RankClose"));
    EXPECT_TRUE(b.list().rankLoad);
}

TEST(scoreRank, aFailedOrUnreadableReadEndsWithTheCloseControlAndNoRows) {
    struct Case {
        const char* reply;
        const char* status;
        bool dragAllowed;
    };
    // A transport error or a status of 500 is reported in the status text, even if the body holds
    // a good row. A 200 reply without usable rows leaves the status empty; dragging stays off for
    // an empty body but is allowed once there was some text, with or without a finished line.
    const Case cases[] = {
        {"reply-error R_padrank.php 2 could not connect", "read fail.. could not connect", false},
        {"reply-error R_padrank.php 600 timed out", "read fail.. timed out", false},
        {"reply R_padrank.php 500 2 10=Ann,001\\n", "read fail.. HTTP 500", false},
        {"reply R_padrank.php 200 2 ", "", false},
        {"reply R_padrank.php 200 2 <html>garbled", "", true},
        {"reply R_padrank.php 200 2 <html>\\n<body>oops\\n", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Board b(c.reply);
        // Long enough for the slowest case, whose error arrives 600 frames after frame 4.
        b.run.stepTo(620);
        EXPECT_EQ(b.bars(), 0);
        EXPECT_EQ(b.column("text_rankName"), "");
        EXPECT_EQ(b.column("text_rankStatus"), c.status);
        EXPECT_TRUE(b.active("btn_RankClose"));
        EXPECT_FALSE(b.active("loadingBar"));
        EXPECT_EQ(b.list().rankLoad, c.dragAllowed);
        // A failed read is not tried again.
        EXPECT_EQ(b.run.http().sent().size(), 1u);
    }
}

TEST(scoreRank, aSecondBoardButtonWaitsWhileTheFirstBoardIsLoading) {
    // The reply is due in frame 34, so the tap in frame 10 falls well inside the loading time. By
    // frame 60 the tap would have shown as a second request.
    Board b("reply R_padrank.php 200 30 10=Ann,001\\n");
    b.run.addScript("@10 tap btn_BestScoreRank\n");
    b.run.stepTo(60);
    EXPECT_EQ(b.run.http().sent().size(), 1u);
    EXPECT_EQ(b.column("text_rankName"), "\nAnn");
}

TEST(touchScroll, dragsTheLoadedListAndPutsItBackInRangeOnRelease) {
    // A list stops where its last row's bar (0.22 below the row's middle, 2.2 - 0.5174 per row) reaches the
    // bottom of the board camera's view (2.58 below its middle on this screen); a short list has nothing
    // below and springs back.
    struct Case {
        int rows;
        float dragPixels;
        float y;
    };
    // The list offset that brings the last bar to the view's bottom. For 30 rows the bar lies at
    // 2.2 - 15.0046 - 0.22 = -13.0246, so the offset is 10.4446. Up to nine rows the result is
    // negative, meaning that nothing is hidden below, and the expected offset is 0.
    auto lastRowInView = [](int rows) { return -2.58f - (2.2f - 0.5174f * static_cast<float>(rows - 1) - 0.22f); };
    // 1920 pixels span the main camera's 8.76 units.
    const Case cases[] = {{300, 0, 0},    {300, 100, 100 * 8.76f / 1920},
                          {300, -100, 0}, {300, 40000, lastRowInView(300)},
                          {1, 100, 0},    {1, 40000, 0},
                          {2, -100, 0},   {30, 40000, lastRowInView(30)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, dragged " + std::to_string(c.dragPixels));
        std::string body;
        for (int k = 0; k < c.rows; ++k) body += std::to_string(900000 - k) + "=player" + std::to_string(k) + ",010\\n";
        Board b("reply R_padrank.php 200 1 " + body);
        // The touch starts only after the rows are built: 20 frames plus one for each row.
        const long long down = 20 + c.rows;
        const std::string at = " 540 " + std::to_string(1000 + c.dragPixels) + "\n";
        b.run.addScript("@" + std::to_string(down) + " down 540 1000\n@" + std::to_string(down + 1) + " move" + at +
                        "@" + std::to_string(down + 3) + " up" + at);
        // Looks between the move (down + 1) and the release (down + 3), while the finger still
        // holds the list.
        b.run.stepTo(down + 2);
        engine::SceneObject* list = b.run.world().findAny("rankBGScroll");
        EXPECT_NEAR(list->position().y, c.dragPixels * 8.76f / 1920, 1e-3) << "no limit while the finger is down";
        b.run.stepTo(down + 4);
        EXPECT_NEAR(list->position().y, c.y, 1e-3);
        EXPECT_EQ(list->position().x, -60);
        EXPECT_TRUE(b.list().state);
        // The follower does not jump with the list, so it gets about three seconds to settle 4.8
        // above it.
        b.run.stepTo(down + 180);
        EXPECT_NEAR(b.run.world().findAny("rankFollower")->position().y, c.y + 4.8f, 1e-3);
    }
}

TEST(scoreRank, theOtherBoardOpensOverAFinishedOneFromItsFirstRow) {
    Board b("reply R_padrank.php 200 1 10=Ann,001\\n20=Bob,002\\n");
    // The drag moves the first board before the second opens, so an offset left over from it would
    // show in the positions checked below. The second reply is added for frame 31, when the tap of
    // frame 30 is released.
    b.run.addScript(
        "@20 down 540 1000\n@21 move 540 1400\n@23 up 540 1400\n@30 tap btn_BestScoreRank\n"
        "@31 reply R_padrank.php 200 1 300000=Cy,003\\n\n");
    b.run.stepTo(29);
    EXPECT_FALSE(b.active("btn_ScoreRank"));
    b.run.stepTo(40);
    ASSERT_EQ(b.run.http().sent().size(), 2u);
    EXPECT_EQ(b.run.http().sent()[1].pending->request.body, "dataRead=readBest");
    EXPECT_EQ(b.column("text_rankName"), "\nCy");
    EXPECT_EQ(b.column("text_rankScore"), "\n300,000");
    // One bar, not three: the two rows of the first board are gone.
    EXPECT_EQ(b.bars(), 1);
    EXPECT_EQ(b.run.world().findAny("rankBGScroll")->position().y, 0);
    engine::SceneObject* medal = b.run.world().findAny("mdObj0");
    ASSERT_NE(medal, nullptr);
    EXPECT_NEAR(medal->position().y, 2.2f, 1e-4) << "the first row where a fresh board has it";
    EXPECT_EQ(b.run.world().findAny("rankTitle")->renderer()->material().texture, "rank_title_best");
    EXPECT_TRUE(b.active("btn_ScoreRank")) << "the week list can be opened again";
    EXPECT_FALSE(b.active("btn_BestScoreRank"));
}

TEST(touchScroll, pressingTheCloseControlEndsDraggingAndItsReleaseReloadsTheTitle) {
    Board b("reply R_padrank.php 200 1 10=Ann,001\\n");
    // Press and release are two frames apart, so the effect of the press alone can be seen in
    // frames 20 and 21, before the release loads the scene.
    b.run.addScript("@20 press btn_RankClose\n@22 release btn_RankClose\n");
    b.run.stepTo(20);
    EXPECT_FALSE(b.list().rankLoad);
    b.run.stepTo(21);
    EXPECT_FALSE(b.run.world().findAny("rankBGScroll")->collider()->enabled) << "the list takes no drag";
    b.run.stepTo(22);
    EXPECT_TRUE(b.active("btn_ScoreRank")) << "title scene loaded afresh";
    EXPECT_EQ(b.column("text_rankName"), "");
}

}  // namespace
