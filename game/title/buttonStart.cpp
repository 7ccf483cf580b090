/*
 * A release resets lotusLeafCreat::i and, for ID 1 or 2, asks for a round ticket and starts the
 * delayed change to scene 1.
 */
#include "game/title/buttonStart.h"

#include "engine/core/engine.h"
#include "engine/core/services/settings_store.h"
#include "game/common/press_feedback.h"
#include "game/common/round_recording.h"
#include "game/common/round_ticket.h"
#include "game/round/lotusLeafCreat.h"

namespace game {

void buttonStart::describe(engine::Fields& f) {
    f.field("ID", ID);
    f.field("defScale", defScale);
}

void buttonStart::onStart() { defScale = object().localScale(); }

void buttonStart::onPress() {
    object().playSound();
    showPressed(object(), defScale, 0.9f);
}

void buttonStart::onRelease() {
    lotusLeafCreat::i = 0;
    showReleased(object(), defScale);
    // startSet reads this setting, so the next title scene opens in title mode.
    if (ID == 2) settings().setString("bonusGame", "false");
    if (ID == 1 || ID == 2) {
        // Asked now so that it is in before "START"; the countdown never waits for it.
        askRoundTicket(engine());
        run(delay());
    }
}

engine::Sequence buttonStart::delay() {
    co_await seconds(0.5);
    // Reset and armed before the load, so the round scene starts with both in place.
    settings().setString("nowScore", "0");
    armRoundRecording(engine());
    engine().loadScene(1);
}

}  // namespace game
