#include "tools/screenshot/autoplay.h"

#include <cmath>

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/content/field_json.h"

namespace shots {
namespace {

// A behaviour's public fields by class name, as the dump shows them.
nlohmann::json fieldsOf(engine::SceneObject* o, const std::string& cls) {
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

}  // namespace

void Autoplay::beforeFrame(headless::Run& run) {
    if (done_ >= landings_ && (!thenMiss_ || missed_)) return;
    long long next = run.engine().frame() + 1;
    if (next - lastTap_ < 3) return;
    engine::SceneObject* frog = run.world().findActive("frog");
    auto f = fieldsOf(frog, "frog");
    auto rig = fieldsOf(run.world().findActive("moveBase"), "moveBase");
    if (f.is_null() || rig.is_null() || !rig.value("start", false)) return;
    if (f.value("state", true) || f.value("stateFail", true) || f.value("gameOver", true)) return;
    int num = f.value("num", 0);
    if (num != lastNum_ && lastNum_ >= 0) ++done_;
    lastNum_ = num;
    bool miss = done_ >= landings_;
    if (miss && (!thenMiss_ || missed_)) return;
    engine::SceneObject* leaf = run.world().findActive("lotusLeaf" + std::to_string(num));
    if (!leaf) return;
    float dx = leaf->position().x - frog->position().x;
    std::string pad = dx > 0.5f ? "pad1" : dx < -0.5f ? "pad3" : "pad2";
    if (miss) pad = pad == "pad1" ? "pad3" : "pad1";
    missed_ = miss;
    headless::ScriptLine tap;
    tap.frame = next;
    tap.command = "tap";
    tap.args = {pad};
    run.addLine(tap);
    lastTap_ = next;
}

}  // namespace shots
