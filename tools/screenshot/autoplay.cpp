#include "tools/screenshot/autoplay.h"

#include <cmath>

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/content/field_json.h"

namespace shots {

nlohmann::json behaviourFields(const engine::SceneObject* o, const std::string& cls) {
    if (!o) return {};
    for (const auto& b : o->behaviours()) {
        if (cls != b->className()) continue;
        nlohmann::json j = nlohmann::json::object();
        engine::FieldsToJson out(j);
        b->describe(out);
        return j;
    }
    return {};
}

NextJump nextJump(const engine::World& world) {
    NextJump next;
    const engine::SceneObject* frog = world.findActive("frog");
    auto f = behaviourFields(frog, "frog");
    auto rig = behaviourFields(world.findActive("moveBase"), "moveBase");
    if (f.is_null() || rig.is_null() || !rig.value("start", false)) return next;
    if (f.value("state", true) || f.value("stateFail", true) || f.value("gameOver", true)) return next;
    next.leaf = f.value("num", 0);
    const engine::SceneObject* leaf = world.findActive("lotusLeaf" + std::to_string(next.leaf));
    if (!leaf) return next;
    float dx = leaf->position().x - frog->position().x;
    next.ready = true;
    next.pad = dx > 0.5f ? "pad1" : dx < -0.5f ? "pad3" : "pad2";
    next.wrongPad = next.pad == "pad2" ? "pad1" : "pad2";
    return next;
}

void Autoplay::beforeFrame(headless::Run& run) {
    if (done_ >= landings_) return;
    long long frame = run.engine().frame() + 1;
    if (frame - lastTap_ < 3) return;
    NextJump next = nextJump(run.world());
    if (next.leaf < 0) return;
    if (next.leaf != lastNum_ && lastNum_ >= 0) ++done_;
    lastNum_ = next.leaf;
    if (done_ >= landings_ || !next.ready) return;
    headless::ScriptLine tap;
    tap.frame = frame;
    tap.command = "tap";
    tap.args = {next.pad};
    run.addLine(tap);
    lastTap_ = frame;
}

}  // namespace shots
