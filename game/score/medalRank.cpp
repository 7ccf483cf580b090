/*
 * Picks a medal picture by finding the highest score floor that a score reaches. The score's
 * source depends on type; loadMedal then either sets the texture or destroys the object.
 */
#include "game/score/medalRank.h"

#include <array>

#include "engine/core/scene/world.h"
#include "game/common/stored_score.h"
#include "game/score/scoreRank.h"

namespace game {

namespace {
// Lowest score of each medal, from medal 0 up to medal 12.
constexpr std::array<long long, 13> kBandFloors{200000,  300000,  400000,  500000,  700000,   900000,  1200000,
                                                1600000, 2000000, 3000000, 5000000, 10000000, 20000000};
}  // namespace

void medalRank::describe(engine::Fields& f) {
    f.field("type", type);
    f.field("medal", medal);
    f.field("readScore", readScore);
    f.field("num", num);
}

void medalRank::onStart() { run(loadMedal()); }

int medalRank::band(long long score) {
    int index = -1;
    // Stops at the first floor above the score, so the table must stay in ascending order. 450000
    // passes 200000, 300000 and 400000 and gives 2; 500000 gives 3, as floors are inclusive;
    // 199999 gives -1.
    for (size_t k = 0; k < kBandFloors.size() && score >= kBandFloors[k]; ++k) index = static_cast<int>(k);
    return index;
}

engine::Sequence medalRank::loadMedal() {
    if (type == 0) {
        co_await seconds(0.1);
        readScore = readStoredScore(settings(), log(), "myscore");
    } else if (type == 1) {
        readScore = scoreRank::nowScore;
    } else if (type == 2) {
        readScore = readStoredScore(settings(), log(), "nowScore");
    }
    int index = band(readScore);
    if (index < 0) {
        world().destroy(object());
        // Leaves at once, so nothing below touches the destroyed object.
        co_return;
    }
    num = index;
    if (!object().renderer()) missing("a renderer for the medal");
    else if (static_cast<size_t>(num) >= medal.size()) missing("medal picture " + std::to_string(num));
    else object().renderer()->material().texture = medal[static_cast<size_t>(num)];
}

}  // namespace game
