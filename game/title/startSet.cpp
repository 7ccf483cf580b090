/*
 * Sets up the title scene and turns it into the bonus game when "bonusGame" asks for it.
 * onCreate() fits both cameras to the screen's shape, and onStart() chooses the mode from the
 * settings. Title mode fills in the high score; bonus mode hides the title parts, colours the
 * frog, clones the flies and runs loadPanel(), which starts the clock on the frog after one
 * second. onUpdate() handles the back key for both modes.
 */
#include "game/title/startSet.h"

#include <array>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/format/number_format.h"
#include "engine/core/services/settings_store.h"
#include "game/bonus/catchFly.h"
#include "game/common/game_column.h"
#include "game/common/stored_score.h"

namespace game {

thread_local int startSet::screenState = 0;

namespace {
constexpr int kFlies = 70;
// The bonus frog's colours by "frogColor"; the round frog has its own table.
constexpr std::array<engine::Color, 5> kBonusFrogColors{{
    {0.588f, 0.588f, 0.588f, 1},
    {1, 0.25f, 0, 1},
    {0.4f, 0.88f, 0.04f, 1},
    {1, 0.706f, 0, 1},
    {0.255f, 0.623f, 1, 1},
}};
}  // namespace

void startSet::describe(engine::Fields& f) {
    f.field("myScore", myScore);
    f.field("btn_Start", btn_Start);
    f.field("btn_ScoreRank", btn_ScoreRank);
    f.field("btn_BestScoreRank", btn_BestScoreRank);
    f.field("frogObj", frogObj);
    f.field("mayfly3D", mayfly3D);
    f.field("mayflyPos", mayflyPos);
    f.field("loadPanelObj", loadPanelObj);
    f.field("titleObj", titleObj);
    f.field("titleRankObj", titleRankObj);
    f.field("selectBoard", selectBoard);
    f.field("snow", snow);
    f.field("scoreCam", scoreCam);
}

void startSet::onCreate() { ResolutionSet(); }

// Runs on creation, so every start of the title scene already sees the fitted cameras and the flag.
void startSet::ResolutionSet() {
    engine::Camera* mainCam = object().camera();
    engine::Camera* boardCam = scoreCam ? scoreCam->camera() : nullptr;
    if (!mainCam) missing("a camera on its own object");
    if (!boardCam) missing("scoreCam with a camera");
    if (mainCam) mainCam->size = 4.38f;
    if (boardCam) boardCam->size = 2.58f;

    engine::ScreenSize screen = engine().screen();
    float ratio = screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 1.0f;
    // Width over height decides: 1080 by 1920 gives 0.5625 and keeps the sizes above, 768 by 1024
    // gives 0.75 and goes to the column fit, 1080 by 2400 gives 0.45 and takes the tall layout
    // below. A height of zero counts as 1.0 and is fitted like a wide screen.
    if (ratio > 9.0f / 16 && boardCam) fitBoardToColumn(*boardCam, ratio);
    if (ratio > 0.5f) return;

    if (mainCam) mainCam->size = 5.76f;
    if (boardCam) {
        boardCam->size = 3.1f;
        boardCam->viewport = {0, 0.2f, 1, 0.55f};
        scoreCam->setPosition({-60, -0.5f, 10});
    }
    // scoreRank::scoreRead() reads this to place the close button.
    screenState = 1;
}

// A screen wider than a 9:16 phone (a tablet, a desktop window): the board shows inside the title
// backdrop's column, about as much of it across the column as a phone shows across its
// width, its top where a phone's is and its bottom edge between two rows, so that no row stands cut in
// half when the board opens.
void startSet::fitBoardToColumn(engine::Camera& boardCam, float ratio) {
    constexpr float kBoardAcross = 5.2f, kViewTop = 2.58f, kFirstRow = 2.2f, kRowPitch = 0.5174f;
    float share = std::min(1.0f, kColumnAspect / ratio);
    boardCam.viewport = {(1 - share) * 0.5f, boardCam.viewport.y, share, boardCam.viewport.h};
    // A camera's size is half the height of its view. The width shown is 2 * size * share * ratio
    // / viewport.h, so this is the size that would show kBoardAcross units across.
    float across = 0.5f * kBoardAcross * boardCam.viewport.h / (share * ratio);
    float rowsAbove = std::round((kViewTop - kFirstRow + 2 * across) / kRowPitch - 1.0f);
    // Puts the lower edge at 2.2 - 0.5174 * (rowsAbove + 0.5), midway between two rows. For across
    // = 2.5, rowsAbove rounds from 9.4 to 9, the size is about 2.648 and the lower edge lies near
    // -2.715, between rows at -2.457 and -2.974.
    boardCam.size = 0.5f * (kViewTop - kFirstRow + kRowPitch * (rowsAbove + 0.5f));
    engine::Vec3 at = scoreCam->position();
    // The centre moves with the size so that the upper edge stays at kViewTop.
    scoreCam->setPosition({at.x, kViewTop - boardCam.size, at.z});
}

void startSet::onStart() {
    std::string bonus = settings().getString("bonusGame");
    // An unset value counts as title mode, so a first run opens there.
    if (bonus == "false" || bonus.empty()) titleMode();
    else bonusMode();
}

void startSet::titleMode() {
    if (settings().getString("myscore").empty()) settings().setString("myscore", "0");
    int32_t best = readStoredScore(settings(), log(), "myscore");
    if (myScore && myScore->label()) myScore->label()->text = "High Score : " + engine::formatScore(best);
    else missing("myScore label");
}

void startSet::bonusMode() {
    show(frogObj, "frogObj", true);
    int color = settings().getInt("frogColor");
    engine::SceneObject* frog = find("frog");
    // A stored colour outside 0 to 4 leaves the frog's colour as it is.
    if (frog && color >= 0 && color < static_cast<int>(kBonusFrogColors.size())) {
        if (frog->renderer()) frog->renderer()->material().color = kBonusFrogColors[static_cast<size_t>(color)];
        else missing("frog renderer");
    }
    show(titleRankObj, "titleRankObj", false);
    show(titleObj, "titleObj", false);
    show(btn_Start, "btn_Start", false);
    show(btn_ScoreRank, "btn_ScoreRank", false);
    show(btn_BestScoreRank, "btn_BestScoreRank", false);
    if (myScore && myScore->label()) myScore->label()->text.clear();
    else missing("myScore label");
    show(selectBoard, "selectBoard", false);
    show(snow, "snow", true);
    bonusPlay();
}

void startSet::bonusPlay() {
    show(snow, "snow", false);
    if (frogObj) frogObj->setPosition({0, -0.65f, 8.12f});
    if (engine::SceneObject* ripple = find("frogRipple")) ripple->setPosition({0, -0.7f, 8});
    if (!mayflyPos || !mayfly3D) {
        missing("mayflyPos or mayfly3D template");
    } else {
        engine::Quat flyTurn = engine::Quat::fromEuler({-70, 0, 0});
        for (int n = 0; n < kFlies; ++n) {
            // Each fly is a pair: the mayflyPos clone is the parent and the tilted model hangs
            // under it, so moving the parent carries the model along.
            engine::SceneObject& path = world().clone(*mayflyPos, {0, 0, 0}, object().rotation());
            engine::SceneObject& model = world().clone(*mayfly3D, path.position(), flyTurn);
            model.setParent(&path, true);
            path.setName("mayflyObj_" + std::to_string(n));
        }
    }
    object().playSound();
    run(loadPanel());
}

engine::Sequence startSet::loadPanel() {
    if (loadPanelObj) {
        loadPanelObj->setActive(true);
        loadPanelObj->playSound();
        if (loadPanelObj->animation()) loadPanelObj->animation()->play("open");
    } else {
        missing("loadPanelObj");
    }
    co_await seconds(1);
    catchFly* clock = frogObj ? frogObj->behaviour<catchFly>() : nullptr;
    // The clock belongs to the bonus frog, so it ends with the frog rather than with this controller.
    if (clock) clock->run(clock->timerSet());
    else missing("catchFly on frogObj");
    if (loadPanelObj) world().destroy(*loadPanelObj);
}

void startSet::onUpdate() {
    if (!input().backReleasedThisFrame()) return;
    // Checked first, because titleObj is still set in bonus mode, only hidden, and the next branch
    // would quit. The setting changes before the load, or onStart() would enter bonus mode again.
    if (settings().getString("bonusGame") == "true") {
        settings().setString("bonusGame", "false");
        engine().loadScene(0);
    } else if (titleObj) {
        engine().quit();
    } else {
        engine().loadScene(0);
    }
}

void startSet::show(const engine::ObjRef& o, const char* field, bool active) {
    if (o) o->setActive(active);
    else missing(field);
}

}  // namespace game
