/*
 * Runs whole scenes without a window and checks what the title, its start pad, its cameras and the
 * back key leave behind. Each row of a table gets a fresh headless::Run, so no setting or counter
 * carries over to the next. Settings and script lines go in before boot(), then stepTo() advances
 * to a frame number, and the objects, settings and dump are read there. Many checks sit on two
 * neighbouring frames, so a change in timing by a single frame fails them. The last test holds the
 * scenes reached against content/scene_flow.json.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "common/run_helpers.h"
#include "game/title/buttonStart.h"

namespace {

// Dereferenced without a check, so the name has to be that of an object carrying a camera.
engine::Camera& cameraOf(headless::Run& run, const char* name) { return *test::object(run, name)->camera(); }

int activeCountWithPrefix(headless::Run& run, const std::string& prefix) {
    int n = 0;
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // "starts with" test.
    for (const auto& o : run.world().objects())
        if (o->activeInHierarchy() && o->name().rfind(prefix, 0) == 0) ++n;
    return n;
}

TEST(startSet, opensInTitleModeAndShowsTheStoredBestInScoreFormat) {
    struct Case {
        const char* stored;
        const char* label;
        const char* storedAfter;
        bool logged;
    };
    // A missing or empty score is stored back as "0". Text that is no number also shows as zero,
    // but stays stored as it was and leaves a log line. Zero is written "00", and 1234567 gets its
    // commas.
    for (auto c : std::initializer_list<Case>{{nullptr, "High Score : 00", "0", false},
                                              {"", "High Score : 00", "0", false},
                                              {"1234567", "High Score : 1,234,567", "1234567", false},
                                              {"12ab", "High Score : 00", "12ab", true}}) {
        SCOPED_TRACE(c.stored ? c.stored : "<missing>");
        headless::Run run(test::options(0));
        // The nullptr row leaves the key unset, which is a different case from storing an empty
        // string.
        if (c.stored) run.settings().setString("myscore", c.stored);
        run.boot();
        run.stepTo(1);
        EXPECT_EQ(test::text(run, "text_highScore"), c.label);
        EXPECT_EQ(run.settings().getString("myscore"), c.storedAfter);
        EXPECT_TRUE(test::object(run, "titleObj")->activeSelf());
        EXPECT_TRUE(test::object(run, "btn_Start")->activeSelf());
        EXPECT_FALSE(test::object(run, "bonusFrog")->activeSelf());
        EXPECT_EQ(activeCountWithPrefix(run, "mayflyObj_"), 0);
        bool logged = false;
        // Kept in a variable because operator[] returns a reference into the json, and a range-for
        // would not keep a temporary dump alive behind it.
        auto dump = run.dump();
        for (const auto& line : dump["log"])
            if (line.get<std::string>().find("myscore") != std::string::npos) logged = true;
        EXPECT_EQ(logged, c.logged);
    }
}

TEST(startSet, fitsBothCamerasToTallScreensBeforeAnyStart) {
    struct Case {
        engine::ScreenSize screen;
        float mainSize, boardSize;
        engine::Rect viewport;
        engine::Vec3 boardAt;
        int flag;
    };
    // Width over height is 0.5 in the first row and 0.5625 in the second; the narrower one gets
    // the larger camera sizes, a taller score viewport and the flag 1.
    for (auto c : std::initializer_list<Case>{{{1080, 2160}, 5.76f, 3.1f, {0, 0.2f, 1, 0.55f}, {-60, -0.5f, 10}, 1},
                                              {{1080, 1920}, 4.38f, 2.58f, {0, 0.36f, 1, 0.46f}, {-60, 0, 10}, 0}}) {
        SCOPED_TRACE(c.screen.height);
        headless::Run run(test::options(0, 1, c.screen));
        run.boot();  // creation hooks only: nothing has started yet
        EXPECT_FLOAT_EQ(cameraOf(run, "mainCamera").size, c.mainSize);
        EXPECT_FLOAT_EQ(cameraOf(run, "scoreCam").size, c.boardSize);
        engine::Rect v = cameraOf(run, "scoreCam").viewport;
        EXPECT_FLOAT_EQ(v.y, c.viewport.y);
        EXPECT_FLOAT_EQ(v.h, c.viewport.h);
        EXPECT_EQ(test::object(run, "scoreCam")->position(), c.boardAt);
        EXPECT_EQ(run.dump()["classValues"]["startSet.screenState"], c.flag);
    }
}

TEST(startSet, bonusModeHidesTheTitleAndFillsThePondWithSeventyFlies) {
    headless::Run run(test::options(0));
    run.settings().setString("bonusGame", "true");
    run.boot();
    run.stepTo(1);
    for (const char* hidden :
         {"titleRankObj", "titleObj", "btn_Start", "btn_ScoreRank", "btn_BestScoreRank", "selectBoard", "snow"}) {
        SCOPED_TRACE(hidden);
        EXPECT_FALSE(test::object(run, hidden)->activeSelf());
    }
    EXPECT_EQ(test::text(run, "text_highScore"), "");
    EXPECT_TRUE(test::object(run, "bonusFrog")->activeSelf());
    EXPECT_EQ(test::object(run, "bonusFrog")->position(), (engine::Vec3{0, -0.65f, 8.12f}));
    EXPECT_EQ(test::object(run, "frogRipple")->position(), (engine::Vec3{0, -0.7f, 8}));
    EXPECT_EQ(activeCountWithPrefix(run, "mayflyObj_"), 70);
    // Numbering starts at 0, so seventy flies end at 69 and there is no 70.
    EXPECT_NE(run.world().findActive("mayflyObj_69"), nullptr);
    EXPECT_EQ(run.world().findActive("mayflyObj_70"), nullptr);
    EXPECT_EQ(run.settings().getString("myscore"), "");  // the title line is not built in bonus mode

    // The opening panel lives one second, then hands over to the bonus clock.
    run.stepTo(60);
    EXPECT_NE(run.world().findAny("loadPanelObj"), nullptr);
    // The second is 60 frames counted from frame 1, so the panel is still there at 60 and gone at
    // 61.
    run.stepTo(61);
    EXPECT_EQ(run.world().findAny("loadPanelObj"), nullptr);
    // The first, a middle and the last fly stand for the rest; the bounds themselves are allowed.
    for (int n : {0, 35, 69}) {
        engine::Vec3 p = run.world().findActive("mayflyObj_" + std::to_string(n))->position();
        EXPECT_TRUE(p.x >= -1.4f && p.x <= 1.4f && p.y >= -1 && p.y <= 1 && p.z >= 5 && p.z <= 6.5f) << n;
    }
}

TEST(startSet, backKeyQuitsOutsideTheBonusGameAndAbandonsItInside) {
    struct Case {
        const char* bonusGame;
        bool quits;
        const char* storedAfter;
    };
    // Just the exact text "true" counts as being in the bonus game: "yes" quits like an empty
    // value and is left as stored.
    for (auto c : std::initializer_list<Case>{
             {"", true, ""}, {"false", true, "false"}, {"true", false, "false"}, {"yes", true, "yes"}}) {
        SCOPED_TRACE(c.bonusGame);
        headless::Run run(test::options(0));
        run.settings().setString("bonusGame", c.bonusGame);
        run.addScript("@30 back\n");
        run.boot();
        run.stepTo(29);
        EXPECT_FALSE(run.engine().quitRequested());
        run.stepTo(30);
        EXPECT_EQ(run.engine().quitRequested(), c.quits);
        EXPECT_EQ(run.settings().getString("bonusGame"), c.storedAfter);
        if (!c.quits) {
            EXPECT_EQ(run.engine().sceneFrame(), 0);  // the title scene was built afresh
            // The new scene needs its first frame before its title line can be read. No score was
            // stored, so it shows 00.
            run.stepTo(31);
            EXPECT_TRUE(test::object(run, "titleObj")->activeSelf());
            EXPECT_EQ(test::text(run, "text_highScore"), "High Score : 00");
        }
    }
}

TEST(buttonStart, releaseClearsTheLeafCounterAndLeavesForTheRoundHalfASecondLater) {
    struct Case {
        int id;
        bool loads;
        const char* bonusAfter;
    };
    // ID 0 clears the counter but stays on the title, 1 leaves without touching bonusGame, and 2
    // leaves after setting it to "false".
    for (auto c : std::initializer_list<Case>{{0, false, "<none>"}, {1, true, "<none>"}, {2, true, "false"}}) {
        SCOPED_TRACE(c.id);
        headless::Run run(test::options(0));
        run.settings().setString("nowScore", "777");
        // The counter is set to 57 first, so that the 0 found after the release shows a reset.
        run.addScript("@5 class-value lotusLeafCreat.i 57\n@10 press btn_Start\n@11 release btn_Start\n");
        run.boot();
        run.stepTo(1);
        engine::SceneObject* pad = test::object(run, "btn_Start");
        pad->behaviour<game::buttonStart>()->ID = c.id;
        // Taken before the press at frame 10, as the size that the shrunken pad is compared with
        // and must return to.
        engine::Vec3 rest = pad->localScale();
        run.stepTo(10);
        EXPECT_FLOAT_EQ(pad->localScale().x, rest.x * 0.9f);
        EXPECT_FLOAT_EQ(pad->localScale().z, rest.z * 0.9f);
        EXPECT_EQ(run.dump()["sounds"].size(), 1u);
        run.stepTo(11);
        EXPECT_EQ(pad->localScale(), rest);
        EXPECT_EQ(run.dump()["classValues"]["lotusLeafCreat.i"], 0);
        // Asking has() first tells a key never written from one that holds an empty string.
        EXPECT_EQ(run.settings().has("bonusGame") ? run.settings().getString("bonusGame") : "<none>", c.bonusAfter);
        // The release at frame 11 plus 30 frames is 41, so at 40 neither the scene nor nowScore
        // may have changed.
        run.stepTo(40);
        EXPECT_EQ(run.engine().sceneIndex(), 0);
        EXPECT_EQ(run.settings().getString("nowScore"), "777");
        run.stepTo(41);
        EXPECT_EQ(run.engine().sceneIndex(), c.loads ? 1 : 0);
        EXPECT_EQ(run.settings().getString("nowScore"), c.loads ? "0" : "777");
    }
}

TEST(U_ScreenSizeSet, widensItsCameraOnTallScreensAndLogsTheSize) {
    struct Case {
        engine::ScreenSize screen;
        float size;
        const char* line;
    };
    for (auto c : std::initializer_list<Case>{{{1080, 2160}, 7.6f, "Display Size : 1080, 2160 : 0.5"},
                                              {{1080, 1920}, 6.76f, "Display Size : 1080, 1920 : 0.5625"}}) {
        SCOPED_TRACE(c.line);
        headless::Run run(test::options(1, 1, c.screen));
        run.boot();
        run.stepTo(1);
        EXPECT_FLOAT_EQ(cameraOf(run, "endCamera").size, c.size);
        // One copy of the log, so that begin() and end() belong to the same container.
        auto log = run.dump()["log"];
        EXPECT_NE(std::find(log.begin(), log.end(), c.line), log.end()) << log.dump();
    }
}

}  // namespace

// The phone page lays out the pages of the scene content/scene_flow.json says comes next: the title's
// start pad and the round's back key go there.
TEST(sceneFlow, namesTheSceneTheTitleAndTheRoundGoOnTo) {
    // With exceptions turned off, a missing or malformed file gives a discarded value, which the
    // assertion below reports.
    auto flow = nlohmann::json::parse(std::ifstream(std::string(FROG_CONTENT_DIR) + "/scene_flow.json"), nullptr,
                                      false);
    // The order matters: is_object() guards the indexing after it, and two entries are needed
    // because the rows read next[0] and next[1].
    ASSERT_TRUE(flow.is_object() && flow["next"].is_array() && flow["next"].size() >= 2);
    struct Case {
        int scene;
        const char* script;
    };
    for (auto c : std::initializer_list<Case>{{0, "@10 press btn_Start\n@11 release btn_Start\n"}, {1, "@10 back\n"}}) {
        SCOPED_TRACE(c.scene);
        headless::Run run(test::options(c.scene));
        run.addScript(c.script);
        run.boot();
        // Long enough for the start pad, which changes scene 30 frames after its release at frame
        // 11.
        run.stepTo(60);
        EXPECT_EQ(run.engine().sceneIndex(), flow["next"][size_t(c.scene)].get<int>());
    }
}
