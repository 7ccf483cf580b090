/*
 * Gives a leaf a random picture and later sinks it. dest(1) starts stateDestory, which waits out
 * the delay set by the field, reports the distance to the frog through jumpState, and lowers the
 * leaf while del counts down to its removal.
 */
#include "game/round/lotusLeaf.h"

#include "engine/core/engine.h"
#include "game/round/lotusLeafCreat.h"
#include "game/round/operationArgs.h"

namespace game {

void lotusLeaf::describe(engine::Fields& f) {
    f.field("texture", texture);
    f.field("destoryDelay", destoryDelay);
    f.field("bubbleObj", bubbleObj);
}

bool lotusLeaf::invoke(const std::string& op, const std::vector<std::string>& args) {
    if (op == "dest") dest(round::argInt(args, 0));
    else if (op == "del") run(del());
    else return false;
    return true;
}

void lotusLeaf::onStart() {
    int k = random().range(0, 4);
    engine::MeshRenderer* r = object().renderer();
    if (!r || static_cast<size_t>(k) >= texture.size()) {
        missing("leaf needs a renderer and four textures");
        return;
    }
    r->material().texture = texture[static_cast<size_t>(k)];
}

void lotusLeaf::dest(int num) {
    if (num == 1) run(stateDestory());
}

engine::Sequence lotusLeaf::stateDestory() {
    auto* field = findBehaviour<lotusLeafCreat>("screen");
    if (!field) co_return;
    // Copied when the countdown starts, so a later schedule change does not alter a leaf already
    // counting.
    destoryDelay = field->destroyDelay;
    co_await seconds(destoryDelay);

    engine::SceneObject& self = object();
    if (bubbleObj) world().clone(*bubbleObj, self.position(), self.rotation());
    else missing("bubbleObj not set");
    engine::Vec3 p = self.position();
    self.setPosition({p.x, p.y, p.z - 0.1f});
    engine::SceneObject* frogObject = find("frog");
    // Looked up again because the object may have gone during the wait.
    field = findBehaviour<lotusLeafCreat>("screen");
    if (frogObject && field) field->jumpState(engine::distance(self.position(), frogObject->position()));
    // Started before the sinking loop: the loop's waits add up to 0.44 seconds, well within the
    // two seconds del allows before destroying the leaf.
    run(del());
    if (self.renderer()) self.renderer()->material().color = {0.43f, 0.627f, 0.35f, 1};

    float zStep = 0;
    for (int steps = 0; steps < 22; ++steps) {
        // The step grows each time, so the leaf speeds up: 0.01, 0.02 and so on to 0.22, about
        // 2.53 in total.
        zStep += 0.01f;
        co_await seconds(0.02);
        p = self.position();
        self.setPosition({p.x, p.y, p.z - zStep});
    }
}

engine::Sequence lotusLeaf::del() {
    co_await seconds(2);
    world().destroy(object());
}

}  // namespace game
