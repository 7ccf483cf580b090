/*
 * Opens a ranking board in place of the title parts. A release on button 1 or 3 clears the board
 * on show and runs scoreRead(), which posts a request and then adds a bar, a medal and a line in
 * four text columns for each entry. The two board buttons share these columns, so they look each
 * other up among the world's objects. state is false from the release until another board's
 * opening clears this one. Button 2 loads scene 0 instead.
 */
#include "game/score/scoreRank.h"

#include "engine/core/behaviour/fields.h"
#include "engine/core/engine.h"
#include "engine/core/format/number_format.h"
#include "engine/core/log.h"
#include "engine/core/scene/world.h"
#include "engine/core/services/http_client.h"
#include "game/common/press_feedback.h"
#include "game/score/onlineText.h"
#include "game/score/rankWatch.h"
#include "game/score/touchScroll.h"
#include "game/title/startSet.h"

namespace game {

thread_local int scoreRank::nowScore = 0;

namespace {
// touchScroll::highest() and startSet::fitBoardToColumn() hold their own copies of this pitch and
// of the first row's height. Change them together, or the drag limit and the board's lower edge no
// longer match the rows.
constexpr float kRowPitch = 0.5174f;
constexpr size_t kMaxRows = 300;
constexpr float kFirstRowY = 2.2f;
}  // namespace

void scoreRank::describe(engine::Fields& f) {
    f.field("btnID", btnID);
    f.field("rankViewObj", rankViewObj);
    f.field("rankNameObj", rankNameObj);
    f.field("rankJumpObj", rankJumpObj);
    f.field("rankScoreObj", rankScoreObj);
    f.field("rankView", rankView);
    f.field("rankName", rankName);
    f.field("rankJump", rankJump);
    f.field("rankScore", rankScore);
    f.field("mainTitleObj", mainTitleObj);
    f.field("rankTitleObj", rankTitleObj);
    f.field("rankTitleTex", rankTitleTex);
    f.field("highScoreObj", highScoreObj);
    f.field("startBtnObj", startBtnObj);
    f.field("closeBtnObj", closeBtnObj);
    f.field("selectFrog", selectFrog);
    f.field("hideScoreMenuObj", hideScoreMenuObj);
    f.field("scoreBGbar", scoreBGbar);
    f.field("scoreBGbarSetY", scoreBGbarSetY);
    f.field("defScale", defScale);
    f.field("state", state);
    f.field("rankViewObject", rankViewObject);
    f.field("medalObj", medalObj);
    f.field("loadingBar", loadingBar);
    f.field("playerNameStr", playerNameStr);
    f.field("statusObj", statusObj);
}

void scoreRank::show(engine::ObjRef& o, bool on, const char* what) {
    if (!o) {
        missing(what);
        return;
    }
    o->setActive(on);
}

void scoreRank::setText(engine::ObjRef& o, const std::string& text, const char* what) {
    if (!o || !o->label()) {
        missing(std::string(what) + " (text label)");
        return;
    }
    o->label()->text = text;
}

void scoreRank::onStart() {
    if (btnID == 1 || btnID == 3) {
        show(rankTitleObj, false, "rankTitleObj");
        setText(rankViewObj, "", "rankViewObj");
    }
    defScale = object().localScale();
}

void scoreRank::onPress() {
    // Clearing rankLoad ends a drag in progress and makes touchScroll switch off its touch area,
    // so the list cannot be dragged while a board is being replaced.
    if (engine::SceneObject* list = tryFind("rankBGScroll"))
        if (auto* scroll = list->behaviour<touchScroll>()) scroll->rankLoad = false;
    object().playSound();
    showPressedFlat(object(), 0.125f);
}

// state alone cannot tell a running read from a finished one, since both leave it false. A
// finished board has switched its own object off, so only a button still active in the hierarchy
// counts as opening.
bool scoreRank::anotherBoardOpening() const {
    for (const auto& o : world().objects())
        for (const auto& b : o->behaviours())
            if (auto* other = dynamic_cast<scoreRank*>(b.get()))
                if (other != this && (other->btnID == 1 || other->btnID == 3) && !other->state &&
                    o->activeInHierarchy())
                    return true;
    return false;
}

void scoreRank::clearShownBoard() {
    // A finished board hides its own button: bring it back, ready to read its list again.
    for (const auto& o : world().objects())
        for (const auto& b : o->behaviours())
            if (auto* other = dynamic_cast<scoreRank*>(b.get()))
                if (other != this && (other->btnID == 1 || other->btnID == 3) && !other->state) {
                    other->state = true;
                    // scoreRead() appends to these strings and steps scoreBGbarSetY down, so
                    // without this reset a second opening would continue below the old rows.
                    other->rankView.clear();
                    other->rankName.clear();
                    other->rankJump.clear();
                    other->rankScore.clear();
                    other->scoreBGbarSetY = kFirstRowY;
                    o->setActive(true);
                }
    // Only clones go; children that the scene itself placed under rankViewObject have an empty
    // clonedFrom() and stay.
    if (rankViewObject)
        for (engine::SceneObject* c : rankViewObject->children())
            if (!c->clonedFrom().empty()) world().destroy(*c);
    for (engine::ObjRef* column : {&rankViewObj, &rankNameObj, &rankJumpObj, &rankScoreObj})
        if (*column && (*column)->label()) (*column)->label()->text.clear();
    if (engine::SceneObject* list = tryFind("rankBGScroll"))
        if (auto* scroll = list->behaviour<touchScroll>()) scroll->showFromTop();
}

void scoreRank::onRelease() {
    showReleased(object(), defScale);
    if (!state) return;
    if (btnID == 1 || btnID == 3) {
        // Both boards share the columns and the list: a second read would interleave its rows.
        if (anotherBoardOpening()) return;
        // Has to follow the check above: it resets every other board whose state is false and
        // would wipe one that is still being read.
        clearShownBoard();
        state = false;
        show(rankTitleObj, true, "rankTitleObj");
        show(mainTitleObj, false, "mainTitleObj");
        show(highScoreObj, false, "highScoreObj");
        show(startBtnObj, false, "startBtnObj");
        show(selectFrog, false, "selectFrog");
        show(hideScoreMenuObj, false, "hideScoreMenuObj");
        run(scoreRead());
    } else if (btnID == 2) {
        engine().loadScene(0);
    }
}

// Button 1 takes texture 0 and posts "read", button 3 takes texture 1 and posts "readBest". A
// failed request, an empty reply and a finished list all reach the same closing lines, so the
// close button appears in each case.
engine::Sequence scoreRank::scoreRead() {
    size_t texIndex = btnID == 1 ? 0 : 1;
    if (rankTitleObj && rankTitleObj->renderer() && texIndex < rankTitleTex.size())
        rankTitleObj->renderer()->material().texture = rankTitleTex[texIndex];
    else missing("rankTitleObj renderer or rankTitleTex entry");
    show(loadingBar, true, "loadingBar");
    setText(statusObj, "", "statusObj");

    std::vector<std::pair<std::string, std::string>> form;
    form.emplace_back("dataRead", btnID == 1 ? "read" : "readBest");
    auto pending = http().postForm(online::serverBase(settings()) + online::kReadPath, form);
    engine::HttpReply reply = co_await pending;

    if (!reply.ok || reply.text.empty()) {
        show(loadingBar, false, "loadingBar");
        log().info("read fail..");
        // An empty list reads like an empty board; a failed request says so on screen.
        if (!reply.ok) setText(statusObj, "read fail.. " + engine::describeFailure(reply), "statusObj");
    } else {
        std::vector<online::RankEntry> rows = online::parseRankList(reply.text, kMaxRows);
        reply.text.clear();
        for (size_t r = 0; r < rows.size(); ++r) {
            const online::RankEntry& e = rows[r];
            rankView += "\n   " + std::to_string(r + 1);
            if (online::utf16Length(e.namePart) > 4) playerNameStr = e.namePart;
            rankName += "\n" + online::oneLine(e.name);  // row r stays line r of every column
            rankJump += "\n" + (e.jump ? std::to_string(*e.jump) : std::string("?"));
            int score = engine::clampToInt32(e.score);
            rankScore += "\n" + engine::formatScore(score);

            engine::SceneObject* parent = rankViewObject.get();
            if (!parent) missing("rankViewObject");
            // Bars sit one pitch apart: row 0 at y 2.2, row 1 at 1.6826, row 2 at 1.1652. The
            // medal below uses the same height at another depth.
            if (scoreBGbar) world().clone(*scoreBGbar, {-60, scoreBGbarSetY, 0.5f}, object().rotation(), parent);
            else missing("scoreBGbar");
            // One value serves all the medals, so it has to be set before this row's medal is
            // cloned and must not change until that medal has started. The wait below comes before
            // the next row overwrites it.
            nowScore = score;
            if (medalObj) {
                engine::SceneObject& medal = world().clone(*medalObj, {-57.96f, scoreBGbarSetY, 0.7f},
                                                           object().rotation(), parent);
                if (medal.renderer()) medal.renderer()->material().name = "medalLevel_pre" + std::to_string(r);
                medal.setName("mdObj" + std::to_string(r));
            } else {
                missing("medalObj");
            }

            // Spreads the building over time: 300 rows wait three seconds in total. The other
            // board button stays blocked for that long through anotherBoardOpening().
            co_await seconds(0.01);

            scoreBGbarSetY -= kRowPitch;
            setText(rankViewObj, rankView, "rankViewObj");
            setText(rankJumpObj, rankJump, "rankJumpObj");
            setText(rankNameObj, rankName, "rankNameObj");
            setText(rankScoreObj, rankScore, "rankScoreObj");
        }
        // Dragging is unlocked only once every row is in place. The row count sets how far up
        // touchScroll::highest() lets the list rest.
        if (engine::SceneObject* list = find("rankBGScroll")) {
            if (auto* scroll = list->behaviour<touchScroll>()) {
                scroll->rankLoad = true;
                scroll->rows = static_cast<int>(rows.size());
            }
            if (auto* watch = list->behaviour<rankWatch>()) {
                std::vector<std::string> lines;
                for (size_t r = 0; r < rows.size() && r < static_cast<size_t>(watch->rows); ++r)
                    lines.push_back(rows[r].line);
                watch->boardLoaded(btnID == 1 ? "read" : "readBest", std::move(lines));
            }
        }
        show(loadingBar, false, "loadingBar");
    }

    show(closeBtnObj, true, "closeBtnObj");
    if (startSet::screenState == 1 && closeBtnObj) closeBtnObj->setPosition({-50, -3.95f, 1});
    // Comes last: being inactive with state false marks this board as finished. clearShownBoard()
    // switches the button on again when the other board opens.
    object().setActive(false);
}

}  // namespace game
