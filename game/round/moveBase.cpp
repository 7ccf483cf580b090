/*
 * Opens a round with a timed countdown, then on each update eases the rig towards a stored target
 * and refreshes the clock. The target changes only when move() runs, so the rig chases the last
 * position taken there, not the frog itself. The countdown, mayflyFunc() and escortFly() share
 * mayflyLev: 1 sends the fly off, 2 brings it to the frog, 0 leaves it at rest.
 */
#include "game/round/moveBase.h"

#include "engine/core/engine.h"
#include "engine/core/format/number_format.h"
#include "game/common/round_ticket.h"
#include "game/round/lotusLeaf.h"
#include "game/round/lotusLeafCreat.h"
#include "game/round/operationArgs.h"
#include "game/title/startSet.h"

namespace game {

namespace {

engine::SceneObject* firstCamera(engine::SceneObject& o) {
    if (o.camera()) return &o;
    for (engine::SceneObject* c : o.children())
        if (engine::SceneObject* found = firstCamera(*c)) return found;
    return nullptr;
}

}  // namespace

void moveBase::describe(engine::Fields& f) {
    f.field("speed", speed);
    f.field("start", start);
    f.field("timeText", timeText);
    f.field("timeValue", timeValue);
    f.field("startTime", startTime);
    f.field("frogObj", frogObj);
    f.field("i", i);
    f.field("nowPosY", nowPosY);
    f.field("nowPosYbool", nowPosYbool);
    f.field("BGObj", BGObj);
    f.field("startText", startText);
    f.field("mayflyLev", mayflyLev);
    f.field("mayflyObj", mayflyObj);
    f.field("mayfly3D", mayfly3D);
    f.field("frog", frog);
    f.field("menuCamera", menuCamera);
}

bool moveBase::invoke(const std::string& op, const std::vector<std::string>&) {
    if (op == "move") move();
    else if (op == "mayflyFunc") mayflyFunc();
    else if (op == "posBoolreset") run(posBoolreset());
    else return false;
    return true;
}

// frog is set after the sequence is started, which works because delay() waits half a second
// before it reads the field.
void moveBase::onStart() {
    run(delay());
    frog = find("frog");
    engine::Camera* menu = menuCamera ? menuCamera->camera() : nullptr;
    if (!menu) missing("menuCamera has no camera");
    if (menu) menu->size = 4.38f;
    if (startSet::screenState == 1) {
        if (engine::SceneObject* cam = firstCamera(object())) cam->setPosition({10, 0, 11});
        if (menu) menu->size = 5.4f;
    }
}

void moveBase::setLabel(const engine::ObjRef& label, const std::string& text) {
    if (label && label->label()) label->label()->text = text;
    else missing("text label not set");
}

// Timeline in seconds: 0.5 shows 3, 1.5 shows 2 and sends the fly off, 2.5 shows 1, 3.5 shows
// START and opens play, 4.5 clears the text.
engine::Sequence moveBase::delay() {
    co_await seconds(0.5);
    if (mayflyObj && frog) mayflyObj->setPosition(frog->position());
    setLabel(startText, "3");
    if (mayfly3D) {
        if (startSet::screenState == 1 && mayfly3D->parent()) mayfly3D->parent()->setPosition({0, 0, 2.7f});
        if (engine::Animation* anim = mayfly3D->animation()) {
            anim->setSpeed("dummy_fly", 0.7f);
            mayfly3D->playSound();
            anim->play("dummy_fly");
        }
    }
    co_await seconds(1);
    setLabel(startText, "2");
    mayflyLev = 1;
    co_await seconds(1);
    setLabel(startText, "1");
    co_await seconds(1);
    setLabel(startText, "START");
    // From here on the field is drawn from the server's seed, when its ticket came in time.
    useRoundTicket(engine());
    move();
    start = true;
    startTime = static_cast<float>(elapsed());
    co_await seconds(1);
    setLabel(startText, "");
    if (mayfly3D) world().destroy(*mayfly3D);
}

void moveBase::onUpdate() {
    if (input().backReleasedThisFrame()) {
        settings().setString("bonusGame", "false");
        if (auto* rig = findBehaviour<moveBase>("moveBase")) rig->start = false;
        engine().loadScene(0);
    }
    engine::SceneObject& self = object();
    if (start) {
        // Covers the share deltaTime * speed of the remaining gap, so the rig slows as it nears:
        // at speed 1 and a 0.02 s step, a gap of 5 shrinks by 0.1.
        self.setPosition(engine::lerp(self.position(), {10, frogObj.y + 1.1f, 0}, deltaTime() * speed));
        timeValue = static_cast<float>(elapsed()) - startTime;
        setLabel(timeText, engine::formatN2(timeValue));
    }
    // The flag lets one crossing move one tile. posBoolreset() lifts the threshold, first from
    // 14.078 to 28.078, and clears the flag a second later.
    if (self.position().y > nowPosY && !nowPosYbool) {
        nowPosYbool = true;
        if (auto* field = BGObj ? BGObj->behaviour<lotusLeafCreat>() : nullptr) field->BGLocate();
        else missing("BGObj has no lotusLeafCreat");
        run(posBoolreset());
    }
    escortFly();
}

void moveBase::escortFly() {
    if (mayflyLev != 1 && mayflyLev != 2) return;
    if (!mayflyObj || !frog) {
        missing("escort fly or frog missing");
        return;
    }
    engine::Vec3 to = mayflyLev == 2 ? frog->position() : engine::Vec3{10, 10, 0};
    mayflyObj->setPosition(engine::lerp(mayflyObj->position(), to, deltaTime()));
    float d = engine::distance(mayflyObj->position(), frog->position());
    // Flight 2 ends within 0.6 of the frog, flight 1 beyond 9. At 0 the first test of this
    // function skips all further work.
    if (mayflyLev == 2 ? d < 0.6f : d > 9.0f) mayflyLev = 0;
}

engine::Sequence moveBase::posBoolreset() {
    nowPosY += 14;
    co_await seconds(1);
    nowPosYbool = false;
}

// i goes up even when no leaf of that name is found, so calls starting from 0 look for lotusLeaf0,
// lotusLeaf1 and so on.
void moveBase::move() {
    if (!frog) frog = find("frog");
    if (frog) frogObj = frog->position();
    if (auto* leaf = findBehaviour<lotusLeaf>("lotusLeaf" + std::to_string(i))) leaf->dest(1);
    ++i;
}

void moveBase::mayflyFunc() {
    if (!mayflyObj) {
        missing("mayflyObj not set");
        return;
    }
    mayflyObj->setActive(true);
    mayflyLev = 2;
}

}  // namespace game
