/*
 * Runs one button that slides a score board between two resting places and fills it with text. A
 * release goes through shareMouseUp, which sets stateBoard, hides the level view and writes the
 * texts; onUpdate then moves the board a step per frame and clears stateBoard on arrival.
 * buttonNum picks the direction and the content, and the camera's height decides whether a slide
 * may start. Building the level times also stores the total that myScore later reads from the
 * settings.
 */
#include "game/score/buttonScore.h"

#include <algorithm>

#include "engine/core/behaviour/fields.h"
#include "engine/core/engine.h"
#include "engine/core/services/settings_store.h"
#include "game/score/onlineText.h"

namespace game {

namespace {
// The two places differ only in x, so the board moves sideways and onUpdate can test arrival on x
// alone.
const engine::Vec3 kBoardIn{-36, -0.5f, -1};
const engine::Vec3 kBoardOut{-30, -0.5f, -1};
}  // namespace

void buttonScore::describe(engine::Fields& f) {
    f.field("buttonNum", buttonNum);
    f.field("buttonTex1", buttonTex1);
    f.field("buttonTex2", buttonTex2);
    f.field("scoreBoard", scoreBoard);
    f.field("cameraMain", cameraMain);
    f.field("scoreObj", scoreObj);
    f.field("scoreTitle", scoreTitle);
    f.field("scoreLabel", scoreLabel);
    f.field("textTime", textTime);
    f.field("textNumber", textNumber);
    f.field("textLevel", textLevel);
    f.field("RankMeView", RankMeView);
    f.field("RankWorldView", RankWorldView);
    f.field("RankName", RankName);
    f.field("RankTime", RankTime);
    f.field("saveName", saveName);
    f.field("saveTotal", saveTotal);
    f.field("stateBoard", stateBoard);
    f.field("complet", complet);
    f.field("up", up);
    f.field("down", down);
}

bool buttonScore::invoke(const std::string& operation, const std::vector<std::string>&) {
    if (operation != "shareMouseUp") return false;
    shareMouseUp();
    return true;
}

void buttonScore::show(engine::ObjRef& o, bool on) {
    if (!o) {
        missing("a board object reference");
        return;
    }
    o->setActive(on);
}

void buttonScore::setText(engine::ObjRef& o, const std::string& text) {
    if (!o || !o->label()) {
        missing("a board text label");
        return;
    }
    o->label()->text = text;
}

// The comparison is exact: a camera at y = 0.001 does not count as resting. An unset camera reads
// as not at rest, which blocks slides and hover pictures.
bool buttonScore::cameraAtRest() const {
    if (!cameraMain) {
        missing("cameraMain");
        return false;
    }
    return cameraMain->position().y == 0.0f;
}

void buttonScore::showTexture(const std::string& texture) {
    if (!object().renderer()) {
        missing("renderer for the button picture");
        return;
    }
    object().renderer()->material().texture = texture;
}

void buttonScore::onStart() {
    if (scoreBoard) scoreBoard->setPosition(kBoardIn);
    else missing("scoreBoard");
}

void buttonScore::onPress() {
    if (buttonNum == 0) object().setLocalScale({0.27f, 0.07f, 1});
}

void buttonScore::onHover() {
    // stateBoard keeps the picture unchanged while this button's own slide is running; the flag is
    // per button, not shared.
    if (!stateBoard && (buttonNum == 1 || buttonNum == 2) && cameraAtRest()) showTexture(buttonTex2);
}

void buttonScore::onHoverEnd() {
    if (!stateBoard && (buttonNum == 1 || buttonNum == 2) && cameraAtRest()) showTexture(buttonTex1);
}

void buttonScore::onRelease() { shareMouseUp(); }

void buttonScore::shareMouseUp() {
    if (engine::SceneObject* audio = find("menuAudio")) {
        if (audio->animation()) audio->animation()->play();
        else missing("menuAudio animation");
    }
    if (complet) engine().loadScene(0);
    // Read once so that the three tests below agree with each other.
    bool atRest = cameraAtRest();
    // A release during a running slide skips this block, so the slide is not started twice.
    if (!stateBoard && atRest) {
        stateBoard = true;
        // up, down and RankWorldView are hidden whichever button was released, and the branch for
        // button 2 shows them again, so this loop has to run before it.
        for (engine::ObjRef* o : {&up, &down, &textTime, &textNumber, &textLevel, &RankMeView, &RankWorldView})
            show(*o, false);
        buildLevelTimes();
    }
    if (buttonNum == 1 && atRest) {
        setText(scoreTitle, "Last Scores");
        setText(scoreLabel, "Level      |       Time Scores");
        buildLevelTimes();
    }
    // The closing button clears the name columns and restores its size even when the camera is not
    // at rest; only the slide itself depends on the camera.
    if (buttonNum == 0) {
        setText(RankName, "");
        setText(RankTime, "");
        object().setLocalScale({0.3f, 0.08f, 1});
        for (const char* name : {"btnRankLv6", "btnRankLv7", "btnRankLv8", "btnRankLv9"})
            if (engine::SceneObject* b = tryFind(name)) b->setActive(false);
        showTexture(buttonTex1);
        return;
    }
    if (buttonNum == 2 && atRest) {
        // The block above may just have written the level times here; the name list uses RankName
        // and RankTime instead, so this label is blanked.
        setText(scoreObj, "");
        show(up, true);
        show(down, true);
        show(RankWorldView, true);
        setText(scoreTitle, "My Ranking");
        setText(scoreLabel, "Name        |    Time Scores");
        buildNameList();
    }
    showTexture(buttonTex1);
}

void buttonScore::buildLevelTimes() {
    auto& s = settings();
    float sum = 0;
    // The total comes from the numeric "time" settings, while the rows below show the separately
    // stored "score" strings, so the two must be kept in step by whoever writes them.
    for (int k = 1; k <= 9; ++k) sum += s.getFloat("time" + std::to_string(k));
    std::string total = online::formatTotalTime(sum);
    const std::string gap = std::string(12, ' ') + "|" + std::string(14, ' ');
    std::string text = "1" + gap + s.getString("score1");
    for (int k = 2; k <= 9; ++k) text += "\n" + std::to_string(k) + gap + s.getString("score" + std::to_string(k));
    text += "\nTotal      |              " + total;
    setText(scoreObj, text);
    // The same total is kept in two forms: a sum of 83.5 is stored as the text "01:23:500" for
    // display and device entries, and as the number 83.5 for the request myScore sends.
    s.setString("totalTime", total);
    s.setFloat("timeTotal", sum);
}

void buttonScore::buildNameList() {
    saveName.clear();
    saveTotal.clear();
    for (int i = 0; i <= 100; ++i) {
        std::string entry = settings().getString("name" + std::to_string(i));
        // Entries are read without gaps: the first empty slot ends the list, which fits storeEntry
        // filling the lowest empty slot.
        if (entry.empty()) break;
        online::DeviceEntry e = online::splitDeviceEntry(entry);
        // Each row goes in front, so the highest slot is shown first. Both columns are built in
        // the same order, which keeps a name beside its time.
        saveName = e.level + ": " + e.name + "\n" + saveName;
        saveTotal = "|   " + e.time + "\n" + saveTotal;
    }
    setText(RankName, saveName);
    setText(RankTime, saveTotal);
}

void buttonScore::onUpdate() {
    if (!stateBoard || (buttonNum != 0 && buttonNum != 1 && buttonNum != 2)) return;
    if (!scoreBoard) {
        missing("scoreBoard");
        return;
    }
    // At 1/60 s a step covers a third of the remaining way, so opening goes from x = -36 to -34 in
    // the first frame. The upper clamp makes a frame of 0.05 s or longer land exactly on the
    // target instead of overshooting it.
    float t = std::clamp(deltaTime() * 20.0f, 0.0f, 1.0f);
    bool closing = buttonNum == 0;
    engine::Vec3 target = closing ? kBoardIn : kBoardOut;
    engine::Vec3 p = scoreBoard->position();
    p = p + (target - p) * t;
    scoreBoard->setPosition(p);
    // Steps that shrink with the distance would approach the target without a clear end, so within
    // 0.03 of it the board snaps into place and the slide is over.
    if (closing ? p.x < -35.97f : p.x > -30.03f) {
        scoreBoard->setPosition(target);
        if (closing)
            for (engine::ObjRef* o : {&textTime, &textNumber, &textLevel}) show(*o, true);
        stateBoard = false;
    }
}

}  // namespace game
