/*
 * A release opens the keyboard, onUpdate() copies its text, and finishEntry() turns the finished
 * text into a name and starts scoreUp(), which posts it with the stored score and jump count.
 * state closes the control once the entry is done, and sent_ keeps the post to one. Both ways out,
 * after the post or thirty seconds after a release, set "bonusGame" to "false" and load scene 0.
 */
#include "game/score/scoreUpload.h"

#include "engine/core/behaviour/fields.h"
#include "engine/core/engine.h"
#include "engine/core/format/number_format.h"
#include "engine/core/log.h"
#include "engine/core/services/http_client.h"
#include "engine/core/services/settings_store.h"
#include "game/common/press_feedback.h"
#include "game/common/round_recording.h"
#include "game/common/stored_score.h"
#include "game/score/onlineText.h"

namespace game {

void scoreUpload::describe(engine::Fields& f) {
    f.field("defScale", defScale);
    f.field("userID", userID);
    f.field("scoreInt", scoreInt);
    f.field("state", state);
    f.field("totalJump", totalJump);
    f.field("debugObj", debugObj);
    // The handle itself is not an editor value; the dump shows whether one is open.
    bool opened = keyboard != nullptr;
    f.field("keyboard", opened);
}

void scoreUpload::onStart() {
    engine::Behaviour::keyboard().setHideInput(true);
    defScale = object().localScale();
}

void scoreUpload::onPress() {
    object().playSound();
    if (!state) return;
    showPressedFlat(object(), 0.125f);
}

void scoreUpload::onRelease() {
    if (!state) return;
    auto& board = engine::Behaviour::keyboard();
    board.setHideInput(false);
    keyboard = board.open(userID, engine::KeyboardOptions{});
    showReleased(object(), defScale);
    run(delay());
}

void scoreUpload::onUpdate() {
    if (!state || !keyboard) return;
    // Copied only while the keyboard is visible, so the last visible text remains when it closes.
    if (keyboard->visible) userID = keyboard->text;
    if (keyboard->done) finishEntry();
}

void scoreUpload::finishEntry() {
    // Stops onUpdate() from coming back here on later frames while the session still reports done.
    state = false;
    if (userID.empty() || userID == "(Eng or Kor)") userID = "noname";
    // The cut comes before the escaping, so the limit of ten applies to the name as typed, not to
    // what escaping adds.
    userID = online::cutUtf16(online::validUtf8(userID), 10);
    userID = online::escapeName(userID);
    run(scoreUp());
}

void scoreUpload::status(const std::string& text) {
    if (!debugObj || !debugObj->label()) {
        missing("status label debugObj");
        return;
    }
    debugObj->label()->text = text;
}

engine::Sequence scoreUpload::scoreUp() {
    // One post per control, whatever presses or keyboard reports come after.
    if (sent_) co_return;
    sent_ = true;

    scoreInt = readStoredScore(settings(), log(), "nowScore");
    totalJump = online::jumpField(landingsOfLastRound(settings()));

    std::string scoreText = engine::toDecimal(scoreInt);
    std::vector<std::pair<std::string, std::string>> form;
    form.emplace_back("dataCHK", scoreText);
    // With a score of 1234, the name noname and a jump text of 56, this sends "1234=noname,56".
    form.emplace_back("dataWrite", scoreText + "=" + userID + "," + totalJump);
    // The round's inputs, so the server can play it again; servers that do not replay ignore the field.
    std::string replay = recordingField(engine());
    if (!replay.empty()) form.emplace_back("dataReplay", std::move(replay));
    engine().recorder().stop();
    auto pending = http().postForm(online::serverBase(settings()) + online::kWritePath, form);
    status("now writing..");

    engine::HttpReply reply = co_await pending;
    // Only the exact reply "good" counts as stored; a request that succeeds with any other text is
    // shown as a failure.
    bool stored = reply.ok && reply.text == "good";
    status(stored ? "write completed.." : "write fail..");
    if (!stored)
        log().info("write fail.. " +
                   (reply.ok ? "reply \"" + reply.text.substr(0, 40) + "\"" : engine::describeFailure(reply)));

    co_await seconds(1);
    settings().setString("bonusGame", "false");
    engine().loadScene(0);
}

engine::Sequence scoreUpload::delay() {
    co_await seconds(30);
    settings().setString("bonusGame", "false");
    engine().loadScene(0);
}

}  // namespace game
