/*
 * Plays the game's screens headless at seven window sizes and fails on the layout faults found
 * there. Each case boots a scene with a script, plays to a chosen frame, has layout::measure take
 * the boxes and turns what layout::faults returns into test failures. A second test drags a
 * 300-row board to its end and checks where the last row comes to rest.
 */
#include <functional>
#include <string>

#include "common/run_helpers.h"
#include "engine/core/scene/camera_math.h"
#include "layout/screen_layout.h"
#include "tools/screenshot/autoplay.h"

namespace {

// 300 finished rows with ten-letter names, for a board as full and as wide as it gets.
std::string fullList() {
    std::string body;
    // Scores fall from 9000000 to 3020000 and the second numbers run from 9100 to 9399, so rows
    // keep seven and four digits. The line break is written as a backslash and an n because script
    // commands themselves end at real line breaks.
    for (int k = 0; k < 300; ++k)
        body += std::to_string(9000000 - 20000 * k) + "=WWWWWWWWWW,9" + std::to_string(100 + k % 900) + "\\n";
    return body;
}

// One screen to measure: frame is where play stops and the boxes are taken. landings and thenMiss
// go to the autoplayer, while script is added before boot and setUp runs after it.
struct ScreenCase {
    const char* name;
    int scene;
    std::string script;
    long long frame;
    int landings = 0;                                // played well for this many, then left alone
    bool thenMiss = false;                           // or then sent the wrong way
    std::function<void(headless::Run&)> setUp = {};  // after boot
};

const std::string kServer = "@0 set string serverUrl http://ranking.test/\n";
const std::string kBonus = "@0 set string bonusGame true\n@0 set string nowScore 250000\n@0 set int jump 56\n";

std::string bonusTaps() {
    std::string s;
    // Taps fall on frames 100, 114 and so on to 506. The case measured at frame 300 has 15 of them
    // behind it, the one at frame 900 has all 30.
    for (int k = 0; k < 30; ++k) s += "@" + std::to_string(100 + 14 * k) + " tap bonusFrog\n";
    return s;
}

// Must run after boot, when the scene's objects exist; findAny also finds inactive ones.
void showLevelBoard(headless::Run& run) { run.world().findAny("levelCamera")->setActive(true); }

const std::vector<ScreenCase>& screens() {
    static const std::vector<ScreenCase> all = {
        {"title", 0, "", 60},
        {"options", 0, "@10 tap colorBtn3\n@20 tap soundToggle\n", 60},
        {"countdown", 1, "", 215},
        {"round", 1, "", 1500, 30},
        {"round with an item", 1, "", 1150, 40},
        {"round with a later item", 1, "", 1700, 40},
        {"end of a short round", 1, "", 1000},
        {"end of a long round", 1, "", 3000, 60},
        {"end of a short round missed at once", 1, "", 1000, 0, true},
        {"end of a long round missed high", 1, "", 3000, 55, true},
        {"bonus game", 0, kBonus + bonusTaps(), 300},
        {"end of the bonus game", 0, kBonus + bonusTaps(), 900},
        {"week list", 0, kServer + "@3 tap btn_ScoreRank\n@4 reply R_padrank.php 200 2 " + fullList() + "\n", 400},
        {"best list", 0, kServer + "@3 tap btn_BestScoreRank\n@4 reply R_padrank.php 200 2 " + fullList() + "\n", 400},
        {"level board", 0, kServer, 40, 0, false, showLevelBoard},
        {"level name entry", 0, kServer + "@20 tap btnNameInput\n", 60, 0, false, showLevelBoard},
    };
    return all;
}

// Phones, a tablet upright and sideways, the desktop window.
const engine::ScreenSize kSizes[] = {{360, 640},   {390, 844},  {412, 915}, {768, 1024},
                                     {1080, 1920}, {1280, 720}, {1024, 768}};

TEST(layout, everyControlAndLabelFitsOnEveryScreenAtEverySize) {
    engine::StbText font;
    ASSERT_TRUE(font.ok()) << font.error();
    for (const ScreenCase& c : screens()) {
        for (engine::ScreenSize size : kSizes) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
            headless::Run run(test::options(c.scene, 1, size));
            engine::HouseAds ads;
            ads.setLogSink([](const std::string&) {});
            run.ads().forward = &ads;
            // The title scene's banner stays up across the load into the round.
            if (c.scene == 1) ads.showBanner(320, 50, engine::AdPosition::BottomCenter, 30, "defaultBanner");
            EXPECT_TRUE(run.addScript(c.script).empty());
            run.boot();
            if (c.setUp) c.setUp(run);
            shots::Autoplay player(c.landings, c.thenMiss);
            // The player gets its turn before each frame, so its input counts in the frame that
            // follows.
            while (run.engine().frame() < c.frame) {
                player.beforeFrame(run);
                run.stepFrames(1);
            }
            layout::Screen measured = layout::measure(run, font, ads);
            for (const std::string& fault : layout::faults(measured)) ADD_FAILURE() << fault;
        }
    }
}

}  // namespace

// Guards the end of the list: both edges of the lowest row must lie in the board camera's view,
// within a pixel.
TEST(layout, theLastRowOfAFullBoardDragsFullyIntoViewAtEverySize) {
    for (engine::ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        headless::Run run(test::options(0, 1, size));
        // A finger from the middle of the board up past the end of the list, one screen a frame.
        std::string drag = "@400 down " + std::to_string(size.width / 2) + " " + std::to_string(size.height * 6 / 10) +
                           "\n";
        // On a screen 640 high the finger starts at 384 and moves 320 a frame, reaching 13184 at
        // frame 440. The release below is at the same height, 640 * 206 / 10, so letting go adds
        // no further drag.
        for (int k = 1; k <= 40; ++k)
            drag += "@" + std::to_string(400 + k) + " move " + std::to_string(size.width / 2) + " " +
                    std::to_string(size.height * 6 / 10 + k * size.height / 2) + "\n";
        drag += "@441 up " + std::to_string(size.width / 2) + " " + std::to_string(size.height * 206 / 10) + "\n";
        EXPECT_TRUE(
            run.addScript(kServer + "@3 tap btn_ScoreRank\n@4 reply R_padrank.php 200 2 " + fullList() + "\n" + drag)
                .empty());
        run.boot();
        // Runs on past the release at frame 441, so the row is measured after the drag has ended.
        run.stepFrames(500);
        const engine::SceneObject* cam = run.world().findAny("scoreCam");
        const engine::SceneObject* last = nullptr;
        // Row objects share one name, so the last row is told by its height: the active one with
        // the smallest y.
        for (const auto& o : run.world().objects())
            if (o->name() == "rankBar(Clone)" && o->activeInHierarchy() &&
                (!last || o->position().y < last->position().y))
                last = o.get();
        ASSERT_TRUE(cam && last);
        const engine::Rect& v = cam->camera()->viewport;
        // The viewport is in fractions of the screen; this makes pixels of it, counted from the
        // bottom.
        float bottom = v.y * static_cast<float>(size.height), top = (v.y + v.h) * static_cast<float>(size.height);
        float half = last->renderer()->size.y * 0.5f;
        for (float dy : {-half, half}) {
            float y = engine::worldToScreen(*cam, last->localToWorldPoint({0, dy, 0}), size).y;
            EXPECT_GE(y, bottom - 1.0f) << "row 300 reaches below the board's view";
            EXPECT_LE(y, top + 1.0f);
        }
    }
}
