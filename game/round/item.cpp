/*
 * Runs a collectable item from waiting to reward. creatItem polls until itemState is set, draws
 * the kind and hands over to delItem, which polls the frog's distance until collect ends the item.
 * Both poll by starting a new run of themselves after a pause. The drawn rnd picks the item's
 * picture, the panel's picture and the reward alike, so the two texture lists must keep the order
 * reward uses.
 */
#include "game/round/item.h"

#include "engine/core/engine.h"
#include "engine/core/format/number_format.h"
#include "engine/core/random.h"
#include "engine/core/scene/world.h"
#include "engine/core/services/settings_store.h"
#include "game/common/screen_box.h"
#include "game/fx/panelScale.h"
#include "game/round/lotusLeafCreat.h"

namespace game {

namespace {
constexpr double kPoll = 0.2;   // seconds between checks
constexpr float kReach = 0.5f;  // the frog collects from nearer than this
constexpr int kBonusPoints = 100000;
}  // namespace

void item::describe(engine::Fields& f) {
    f.field("frogObj", frogObj);
    f.field("itemObj", itemObj);
    f.field("itemPanel", itemPanel);
    f.field("panelTexture", panelTexture);
    f.field("itemTexture", itemTexture);
    f.field("itemState", itemState);
    f.field("rnd", rnd);
    f.field("itemEffect", itemEffect);
    f.field("clearOfPads", clearOfPads);
}

void item::onStart() {
    if (engine::Animation* a = object().animation()) a->setSpeed("ro", 0.5f);
    else missing("no animation for the clip \"ro\"");
    run(creatItem());
}

engine::SharedText item::picture(const engine::SharedTexts& list, const char* listName) {
    // An index outside the list is reported and gives an empty text instead of reading past the
    // end.
    if (rnd >= 0 && rnd < static_cast<int>(list.size())) return list[static_cast<size_t>(rnd)];
    missing(std::string(listName) + " has no entry " + std::to_string(rnd));
    return {};
}

engine::Sequence item::creatItem() {
    if (!itemState) {
        co_await seconds(kPoll);
        run(creatItem());
        co_return;
    }
    // Drawn after the wait, so a value the scene gave rnd is replaced here.
    rnd = random().range(0, 3);
    if (itemObj && itemObj->renderer()) itemObj->renderer()->material().texture = picture(itemTexture, "itemTexture");
    else missing("itemObj has no renderer");
    run(delItem());
}

engine::Sequence item::delItem() {
    if (!frogObj) {
        missing("frogObj is gone");
    } else if (engine::distance(object().position(), frogObj->position()) < kReach) {
        collect();
        // Leaving without a new run stops the polling, so the reward is given once.
        co_return;
    }
    co_await seconds(kPoll);
    run(delItem());
}

// Destroys the item last, since the steps before it still work from its position and fields. A
// missing effect or panel is reported but does not hold back the reward.
void item::collect() {
    engine::Vec3 at = object().position();
    if (itemEffect) world().clone(*itemEffect, at, engine::Quat{});
    else missing("itemEffect is missing");
    reward();
    if (itemPanel) {
        if (engine::MeshRenderer* r = itemPanel->renderer())
            r->material().texture = picture(panelTexture, "panelTexture");
        itemPanel->setPosition({at.x, at.y - 1.4f, at.z});
        // The panel must already stand below the item here, because the test measures where it
        // shows now.
        if (clearOfPads && onThePads(*itemPanel)) itemPanel->setPosition({at.x, at.y + 1.4f, at.z});
    } else {
        missing("itemPanel is missing");
    }
    if (auto* panel = findBehaviour<panelScale>("itemPanel")) panel->setActive();
    world().destroy(object());
}

// Where the frog takes an item low on the screen, the panel below it would land on the jump pads: it
// shows above the item instead.
bool item::onThePads(const engine::SceneObject& panel) const {
    ScreenBox shown;
    // With no box to compare, the panel keeps its place below the item.
    if (!screenBoxOf(world(), panel, engine().screen(), shown)) return false;
    for (const char* name : {"pad1", "pad2", "pad3"}) {
        ScreenBox pad;
        const engine::SceneObject* o = tryFind(name);
        // A pad that is missing or not shown is passed over, and boxes that only touch at an edge
        // do not count as overlapping.
        if (o && screenBoxOf(world(), *o, engine().screen(), pad) && shown.overlaps(pad)) return true;
    }
    return false;
}

void item::reward() {
    if (rnd == 0) {
        // Held at the int limit rather than wrapping round to a negative bonus.
        long long sum = static_cast<long long>(settings().getInt("bonusScore")) + kBonusPoints;
        // For example, 2147400000 stored plus the bonus makes 2147500000, which is kept as
        // 2147483647.
        settings().setInt("bonusScore", engine::clampToInt32(sum));
        return;
    }
    auto* field = findBehaviour<lotusLeafCreat>("screen");
    // Kinds 1 and 2 act through the leaf field; without one the item is still used up, with no
    // reward.
    if (!field) return;
    if (rnd == 1) field->insectState();
    else if (rnd == 2) field->delayAddSet(0.5f);
}

}  // namespace game
