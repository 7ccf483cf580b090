// A round replays to what the phone played, whatever the phone did before it: what the round reads from
// before its start is in its recording, or does not change it.
#include <gtest/gtest.h>

#include <functional>

#include "game/bonus/catchFly.h"
#include "game/score/scoreRank.h"
#include "phone_round.h"
#include "replay/round_replay.h"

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

// One phone, rounds one after another with what players do between them; every upload must replay to
// the score it claims. Each of the first three kinds was refused before: the round clock counted from
// the app's start (a round after some seconds on the title read 33.05 live and 33.06 replayed), the board
// leaves its last row's score in a class-wide value, and the end panel's best medal reads the stored best.
TEST(beforeTheRound, roundsAfterWhateverCameBeforeThemReplayToTheirUploads) {
    struct Between {
        const char* what;
        std::function<void(Phone&)> act;
        bool bonus = false;
    };
    auto seconds = [](int frames) { return [frames](Phone& p) { p.step(frames); }; };
    const std::vector<Between> session = {
        {"the first round", seconds(20)},
        {"a look at the ranking board", boardVisit},
        {"a best of 500,000 stored", [](Phone& p) { p.run.settings().setString("myscore", "500000"); }},
        {"a minute on the title", seconds(3600)},
        {"sound off, a frog colour chosen and the level board filled",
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
        {"the phone turned on the title",
         [](Phone& p) {
             p.engine().setScreen({1170, 2532});
         }},
        {"the board again, then the bonus game", boardVisit, true},
        {"a second on the title", seconds(61)},
        {"two seconds on the title", seconds(127)},
        {"half a second on the title", seconds(29)},
        {"three seconds on the title", seconds(190)},
    };
    Phone p(7);
    for (const auto& b : session) {
        SCOPED_TRACE(b.what);
        ASSERT_TRUE(p.until([&] { return p.engine().sceneIndex() == 0 && p.world().findActive("btn_Start"); }));
        b.act(p);
        p.startRound();
        replaytest::Upload u;
        if (b.bonus) {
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
        EXPECT_EQ(o.landings, b.bonus ? 52 : 51);
        EXPECT_TRUE(o.uploadOffered);
    }
}

}  // namespace
