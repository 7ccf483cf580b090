#include "game/score/score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/format/number_format.h"
#include "engine/core/log.h"
#include "engine/core/services/settings_store.h"
#include "game/common/stored_score.h"
#include "game/common/tally_rate.h"
#include "game/round/lotusLeafCreat.h"
#include "game/round/moveBase.h"

namespace game {

void score::describe(engine::Fields& f) {
    f.field("timeScoreObj", timeScoreObj);
    f.field("bonusScore", bonusScore);
    f.field("scoreInput", scoreInput);
    f.field("scoreBonus", scoreBonus);
    f.field("totalJump", totalJump);
    f.field("totalJumpI", totalJumpI);
    f.field("totalTime", totalTime);
    f.field("resScore", resScore);
    f.field("addScore", addScore);
}

int score::rate(int n) { return static_cast<int>(tally::rateFor(n)); }

void score::onStart() {
    if (settings().getString("myscore").empty()) settings().setString("myscore", "0");
    if (object().label()) object().label()->text.clear();
    else missing("its own text label");
    totalJumpI = lotusLeafCreat::i;
    totalTime = clockSeconds();
    run(scoreCal());
}

// The round clock's text, frozen since the round ended; from 1,000 s on it carries a separator.
float score::clockSeconds() {
    moveBase* rig = timeScoreObj ? timeScoreObj->behaviour<moveBase>() : nullptr;
    engine::SceneObject* clock = rig ? rig->timeText.get() : nullptr;
    if (!clock || !clock->label()) {
        missing("timeScoreObj with moveBase and its timeText label");
        return 0;
    }
    auto parsed = engine::parseDecimal(clock->label()->text);
    if (!parsed || !std::isfinite(*parsed)) {
        log().info("round clock text is not a number: \"" + clock->label()->text + "\", reading 0");
        return 0;
    }
    return static_cast<float>(*parsed);
}

engine::Sequence score::scoreCal() {
    // Long rounds overflow 32 bits, so the sum is formed in 64 bits and clamped once at the end.
    long long n = static_cast<long long>(totalJumpI) - 3;
    long long r = rate(static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX)));
    bonusScore = settings().getInt("bonusScore");
    long long jumpPoints = static_cast<long long>(totalJumpI) * 1000 - 3000;
    totalJump = engine::clampToInt32(jumpPoints);
    totalTime = totalTime * 100.0f;
    // Single precision product, truncated toward zero; bounded first so the conversion stays defined.
    float bounded = std::isfinite(totalTime) ? std::clamp(totalTime, -9.0e15f, 9.0e15f) : 0.0f;
    long long timePenalty = static_cast<long long>(bounded);
    // Past ten million leaves the clamp below decides anyway; the cap keeps the square inside 64 bits.
    long long m = std::clamp<long long>(n, -10000000, 10000000);
    long long distance = r * m * m;
    addScore = engine::clampToInt32(distance);
    resScore = engine::clampToInt32(jumpPoints - timePenalty + bonusScore + distance);

    // An unreadable best reads 0 (and is logged), so any positive round replaces it.
    if (resScore > readStoredScore(settings(), log(), "myscore"))
        settings().setString("myscore", engine::toDecimal(resScore));
    settings().setString("nowScore", engine::toDecimal(resScore));

    co_await seconds(4);
    if (object().label()) object().label()->text = "Total score : " + engine::formatScore(resScore);
    if (bonusScore > 0) {
        if (scoreBonus && scoreBonus->label())
            scoreBonus->label()->text = "(Bonus Score : " + engine::formatScore(bonusScore) + ")";
        else missing("scoreBonus label");
    }
    if (n > 50) {
        if (scoreInput) scoreInput->setActive(true);
        else missing("scoreInput");
    }
}

}  // namespace game
