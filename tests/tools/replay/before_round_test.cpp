// A round replays to what the phone played, whatever the phone did before it: what the round reads from
// before its start is in its recording, or does not change it.
#include <gtest/gtest.h>

#include <functional>

#include "game/bonus/catchFly.h"
#include "game/score/scoreRank.h"
#include "phone_round.h"
#include "round_replay.h"

namespace {

using replaytest::Phone;

void boardVisit(Phone& p) {
    engine::ScriptedReply rows;
    rows.pathSuffix = "R_padrank.php";
    rows.body = "912345=Ann,120\n512000=Bob,090\n";
    p.run.http().addReply(rows);
    p.tap("btn_ScoreRank");
    ASSERT_TRUE(p.until([&] { return game::scoreRank::nowScore == 512000; }));
    ASSERT_TRUE(p.until([&] {
        engine::SceneObject* close = p.world().findActive("btn_RankClose");
        return close != nullptr;
    }));
    p.step(30);
    p.tap("btn_RankClose");
    ASSERT_TRUE(p.until([&] { return p.world().findActive("btn_Start") != nullptr; }));
}

// Lands, loses, takes the bonus game on the frog's bubble, catches flies and uploads from its tally.
replaytest::Upload withBonusGame(Phone& p) {
    EXPECT_TRUE(p.land(52));
    p.tap(p.padForNextLeaf() == "pad2" ? "pad1" : "pad2");
    EXPECT_TRUE(p.until([&] { return p.get<game::frogEmo>("frogEmo")->btnState; }));
    p.tap("frogEmo");
    EXPECT_TRUE(p.until([&] { return p.engine().sceneIndex() == 0; }));
    engine::SceneObject* control = nullptr;
    for (int k = 0; !control && k < 3000; ++k) {
        if (k % 9 == 0 && k < 600) p.tapIfThere("bonusFrog");
        p.step();
        for (const auto& o : p.world().objects())
            if (!o->isTemplate() && o->activeInHierarchy() && o->behaviour<game::scoreUpload>()) control = o.get();
    }
    EXPECT_NE(control, nullptr);
    if (!control) return {};
    p.step(3);
    p.tap(control->name());
    return p.typeAndSend("Ann");
}

TEST(beforeTheRound, whatARoundReadsFromBeforeItsStartIsCarriedOrChangesNothing) {
    struct Case {
        const char* what;
        engine::ScreenSize screen;
        std::function<void(Phone&)> before;
        bool bonus = false;
    };
    const std::vector<Case> cases = {
        // Under the app's clock the round clock of some of these read 33.05 live and 33.06 replayed.
        {"seconds on the title first",
         {1080, 1920},
         [](Phone& p) {
             for (int k = 0; k < 10; ++k) p.step(97);
         }},
        // The board leaves its last row's score in a class-wide value.
        {"a look at the ranking board first", {1080, 1920}, boardVisit},
        // The end panel's best medal reads the stored best; the replay starts with nothing stored.
        {"a best of 500,000 stored",
         {1080, 1920},
         [](Phone& p) { p.run.settings().setString("myscore", "500000"); }},
        {"sound off, a frog colour chosen and the level board filled",
         {1080, 1920},
         [](Phone& p) {
             p.tap("soundToggle");
             p.tap("colorBtn3");
             for (int k = 1; k <= 9; ++k) {
                 p.run.settings().setFloat("time" + std::to_string(k), 61.5f + k);
                 p.run.settings().setString("score" + std::to_string(k), std::to_string(k * 7));
             }
             p.run.settings().setString("name0", "Lv3=Kim=75.5");
             p.run.settings().setInt("CurrentLevel", 4);
         }},
        // The title found a wide screen; the round is played turned upright.
        {"the phone turned on the title", {1280, 720}, [](Phone& p) { p.engine().setScreen({1080, 1920}); }},
        {"a board visit and a stored best, then the bonus game",
         {1080, 1920},
         [](Phone& p) {
             p.run.settings().setString("myscore", "2500000");
             boardVisit(p);
             p.step(700);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Phone p(7, c.screen);
        p.step(20);
        c.before(p);
        p.startRound();
        replaytest::Upload u;
        if (c.bonus) {
            u = withBonusGame(p);
        } else {
            ASSERT_TRUE(p.land(51));
            u = p.loseAndUpload();
        }
        ASSERT_TRUE(u.form.count("dataReplay"));
        replay::Replayer r(FROG_CONTENT_DIR);
        replay::Outcome o = r.playField(u.form.at("dataReplay"));
        EXPECT_EQ(o.error, "");
        EXPECT_FALSE(o.divergence) << "diverged at frame " << o.divergence->frame;
        EXPECT_EQ(std::to_string(o.score), u.nowScore);
        EXPECT_EQ(o.landings, c.bonus ? 52 : 51);
        EXPECT_TRUE(o.uploadOffered);
    }
}

}  // namespace
