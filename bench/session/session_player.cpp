#include "bench/session/session_player.h"

#include "game/bonus/catchFly.h"
#include "game/round/frogEmo.h"
#include "tools/screenshot/autoplay.h"

namespace session {

namespace {

// Landings before each round's miss, in turn: short and long rounds, two long enough for the bonus game.
constexpr int kTargets[] = {8, 55, 20, 12, 30, 53};
// A player's pace: a tap at most this often, in frames.
constexpr long long kTapGap = 8;

bool active(const engine::Engine& e, const char* name) { return e.world().findActive(name) != nullptr; }

// The named active object's behaviour of that class, or null.
template <typename B>
const B* behaviourOf(const engine::Engine& e, const char* name) {
    const engine::SceneObject* o = e.world().findActive(name);
    return o ? o->behaviour<B>() : nullptr;
}

bool bonusOffered(const engine::Engine& e) {
    const auto* emo = behaviourOf<game::frogEmo>(e, "frogEmo");
    return emo && emo->btnState;
}

}  // namespace

const char* viewName(View v) {
    switch (v) {
        case View::Title: return "title";
        case View::Board: return "board";
        case View::Round: return "round";
        case View::RoundEnd: return "round end";
        case View::Bonus: return "bonus";
    }
    return "?";
}

bool Player::tapOn(engine::Engine& e, const std::string& name) {
    engine::SceneObject* target = e.world().findActive(name);
    engine::Vec2 p;
    if (!target || !e.world().tapPoint(*target, p)) return false;
    taps_.tap(p);
    lastTap_ = e.frame();
    return true;
}

void Player::beforeFrame(engine::Engine& e) {
    // A scene load starts the scene's frames again; the bonus game and a new round reload their scene.
    if (e.sceneIndex() != lastScene_ || e.sceneFrame() < lastSceneFrame_) {
        ++visit_;
        step_ = 0;
        stepAt_ = e.sceneFrame();
        lastLeaf_ = firstLeaf_ = -1;
        if (e.sceneIndex() == 1) target_ = kTargets[rounds_++ % std::size(kTargets)];
    }
    lastScene_ = e.sceneIndex();
    lastSceneFrame_ = e.sceneFrame();
    if (e.sceneIndex() == 1) round(e);
    else if (active(e, "bonusFrog")) bonus(e);
    else title(e);
}

void Player::title(engine::Engine& e) {
    view_ = step_ >= 2 && step_ <= 3 ? View::Board : View::Title;
    const char* board = visit_ % 3 == 1 ? "btn_ScoreRank" : visit_ % 3 == 2 ? "btn_BestScoreRank" : nullptr;
    switch (step_) {
        case 0:
            if (waited(e, 60)) next(e);
            break;
        case 1:
            if (!board) step_ = 4;
            else if (tapOn(e, board)) ++boards_, next(e);
            break;
        case 2:
            // The ranking server is unreachable: the board says so at once and stays up until closed.
            if (waited(e, 150)) next(e);
            break;
        case 3:
            if (tapOn(e, "btn_RankClose")) next(e);
            break;
        case 4:
            if (!waited(e, 40)) break;
            if (visit_ % 2 == 0) tapOn(e, "colorBtn" + std::to_string(visit_ % 5));
            next(e);
            break;
        case 5:
            if (waited(e, 30) && tapOn(e, "btn_Start")) next(e);
            break;
        default: break;
    }
}

void Player::round(engine::Engine& e) {
    shots::NextJump jump = shots::nextJump(e.world());
    if (jump.leaf >= 0 && lastLeaf_ >= 0 && jump.leaf != lastLeaf_ && step_ == 0) ++landings_;
    int landedThisRound = lastLeaf_ >= 0 && jump.leaf >= 0 ? jump.leaf - firstLeaf_ : 0;
    if (jump.leaf >= 0) {
        if (lastLeaf_ < 0) firstLeaf_ = jump.leaf;
        lastLeaf_ = jump.leaf;
    }
    switch (step_) {
        case 0:
            view_ = View::Round;
            if (!jump.ready || e.frame() - lastTap_ < kTapGap) break;
            if (roundOnly_ || landedThisRound < target_) {
                tapOn(e, jump.pad);
            } else if (tapOn(e, jump.wrongPad)) {
                ++misses_;
                next(e);
            }
            break;
        case 1:
            view_ = View::RoundEnd;
            // The panels are up once the play-again button is, or after a long round the bonus offer.
            if (target_ >= 51 ? bonusOffered(e) : active(e, "restart")) next(e);
            break;
        case 2:
            if (!waited(e, 90)) break;
            if (target_ >= 51) {
                // A long round offers the bonus game on the frog's speech bubble.
                if (tapOn(e, "frogEmo")) ++bonusGames_, next(e);
            } else if (visit_ % 2 == 0) {
                taps_.back();
                next(e);
            } else if (tapOn(e, "restart")) {
                next(e);
            }
            break;
        default: break;
    }
}

void Player::bonus(engine::Engine& e) {
    view_ = View::Bonus;
    if (active(e, "closeButton")) {
        if (step_ == 0) next(e);
        else if (step_ == 1 && waited(e, 60) && tapOn(e, "closeButton")) next(e);
        return;
    }
    const auto* flies = behaviourOf<game::catchFly>(e, "bonusFrog");
    if (e.frame() - lastTap_ >= kTapGap && flies && flies->state) tapOn(e, "bonusFrog");
}

}  // namespace session
