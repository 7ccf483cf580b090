/*
 * Takes a player's name for the finished levels and keeps it with the total time. A release of
 * button 1 opens the name panel; buttons 2 and 3 open the keyboard, which onUpdate polls until it
 * is done. finishEntry then tidies the name, stores it on the device, sends it to the server for
 * button 3 only, and loads scene 0. The total comes from the settings that buttonScore writes.
 */
#include "game/score/myScore.h"

#include "engine/core/behaviour/fields.h"
#include "engine/core/engine.h"
#include "engine/core/format/number_format.h"
#include "engine/core/services/http_client.h"
#include "engine/core/services/settings_store.h"
#include "game/common/ranking_paths.h"
#include "game/score/buttonScore.h"
#include "game/score/onlineText.h"

namespace game {

void myScore::describe(engine::Fields& f) {
    f.field("btnEx", btnEx);
    f.field("btnNum", btnNum);
    f.field("inputMode", inputMode);
    f.field("defScale", defScale);
    f.field("RankMe", RankMe);
    f.field("RankWorld", RankWorld);
    f.field("scoreObj", scoreObj);
    f.field("score3D", score3D);
    // The handle itself is not an editor value; the dump shows whether one is open.
    bool opened = keyboard != nullptr;
    f.field("keyboard", opened);
    f.field("str", str);
    f.field("totalScore", totalScore);
    f.field("currentLv", currentLv);
    f.field("LvUrl", LvUrl);
    f.field("defColor", defColor);
}

bool myScore::invoke(const std::string& operation, const std::vector<std::string>& args) {
    if (operation != "InputScore") return false;
    InputScore(!args.empty() && args[0] == "true");
    return true;
}

void myScore::setText(engine::ObjRef& o, const std::string& text) {
    if (!o || !o->label()) {
        missing("a name panel text label");
        return;
    }
    o->label()->text = text;
}

void myScore::onStart() {
    // Size and colour are saved before any press changes them; onRelease puts these values back.
    defScale = object().localScale();
    if (object().renderer()) defColor = object().renderer()->material().color;
    if (!inputMode) InputScore(false);
}

// Only false has an effect: it hides the panel and this button. True returns without showing
// anything.
void myScore::InputScore(bool flag) {
    if (flag) return;
    if (RankWorld) RankWorld->setActive(false);
    else missing("RankWorld");
    object().setActive(false);
}

void myScore::onPress() {
    if (object().renderer()) object().renderer()->material().color = engine::Color{0.4f, 0.4f, 0.4f, 1};
    object().setLocalScale(object().localScale() - object().localScale() * 0.1f);
}

void myScore::onRelease() {
    totalScore = settings().getString("totalTime");
    if (object().renderer()) object().renderer()->material().color = defColor;
    object().setLocalScale(defScale);
    // Text shown or stored uses currentLv - 1, so a setting of 7 is written as level 6.
    currentLv = settings().getInt("CurrentLevel");

    if (btnNum == 2 || btnNum == 3) {
        auto& board = engine::Behaviour::keyboard();
        board.setHideInput(false);
        keyboard = board.open(str, engine::KeyboardOptions{});
    } else if (btnNum == 1) {
        if (RankWorld) RankWorld->setActive(true);
        else missing("RankWorld");
        if (currentLv >= 10) {
            if (RankMe) RankMe->setActive(true);
            if (RankWorld) RankWorld->setLocalPosition({-0.54f, -0.3f, 2});
            if (engine::SceneObject* info = find("info_input")) info->setLocalPosition({-2.35f, 2, 0});
        }
        // Levels from 10 on pass both tests: the panel is rearranged above and the high button is
        // released here as well.
        if (currentLv >= 7) {
            if (engine::SceneObject* next = find("buttonNextLevel")) next->setActive(false);
            if (engine::SceneObject* high = find("buttonHigh")) {
                if (auto* board = high->behaviour<buttonScore>()) board->shareMouseUp();
                else missing("buttonScore on buttonHigh");
            }
        }
        // Read again because shareMouseUp above may have rebuilt the level times and stored a new
        // total.
        totalScore = settings().getString("totalTime");
        setText(scoreObj, "Score Input");
        setText(score3D, std::to_string(currentLv - 1) + " Total    |          " + totalScore);
        object().setActive(false);
    }
}

void myScore::onUpdate() {
    if (!keyboard || entered_) return;
    // The text is copied only while the keyboard is visible, so the last text seen is what
    // finishEntry uses after it closes.
    if (keyboard->visible) str = keyboard->text;
    if (keyboard->done) finishEntry();
}

void myScore::finishEntry() {
    // Set first so that later updates return early; otherwise a keyboard that stays done would
    // store the name again on each frame.
    entered_ = true;
    if (str.empty() || str == "(Eng or Kor)") str = "noname";
    for (char& c : str)
        if (c == ' ') c = '_';
    // Repair comes before the cut, so the limit of 12 UTF-16 units is counted on valid characters.
    // A character beyond U+FFFF takes two of them.
    str = online::cutUtf16(online::validUtf8(str), 12);
    // Only the request uses the escaped form, since the name becomes the key of the query: "A=B"
    // is sent as "A%3dB", while the device entry keeps "A=B".
    std::string escaped = online::escapeName(str);

    if (btnNum == 2) {
        storeEntry();
    } else if (btnNum == 3) {
        storeEntry();
        std::string_view script = ranking::levelScript(currentLv);
        // A level without a script gives an empty LvUrl, and then nothing is sent; the device
        // entry has been stored already.
        LvUrl = script.empty() ? std::string() : ranking::kLevelFolder + std::string(script) + ".php?";
        if (!LvUrl.empty()) {
            std::string seconds = engine::formatShortest(settings().getFloat("timeTotal"));
            // Sent and forgotten: the board never reads the reply.
            http().get(online::serverBase(settings()) + LvUrl + escaped + "=" + seconds);
        }
    }
    engine().loadScene(0);
}

void myScore::storeEntry() {
    for (int n = 0; n <= 99; ++n) {
        std::string key = "name" + std::to_string(n);
        // The lowest empty slot of 100 is taken, so existing entries are not overwritten. With all
        // slots filled the loop ends and the name is not kept.
        if (!settings().getString(key).empty()) continue;
        settings().setString(key, "Lv" + std::to_string(currentLv - 1) + "=" + str + "=" + totalScore);
        return;
    }
}

}  // namespace game
