/*
 * Compares the watched text or picture with the last one on each update and plays the object's
 * sound on a change that qualifies.
 */
#include "game/fx/cueSound.h"

#include "engine/core/behaviour/fields.h"

namespace game {

void cueSound::describe(engine::Fields& f) {
    f.field("watchPicture", watchPicture);
    f.field("values", values);
    f.field("clips", clips);
}

std::string cueSound::watched() const {
    const engine::SceneObject& o = object();
    if (watchPicture) return o.renderer() ? o.renderer()->shownTexture() : std::string();
    return o.label() ? o.label()->text : std::string();
}

void cueSound::onUpdate() {
    // A missing renderer or label yields last_ itself, which reads as no change.
    const std::string& now = watchPicture ? (object().renderer() ? object().renderer()->shownTexture() : last_)
                                          : (object().label() ? object().label()->text : last_);
    if (now == last_) return;
    // Stored before the checks below, so an emptied value is remembered too: "3", then "", then
    // "3" again cues twice.
    last_ = now;
    if (now.empty() || !object().audio()) return;
    if (values.empty()) {
        object().playSound();
        return;
    }
    for (size_t k = 0; k < values.size(); ++k)
        if (values[k] == now) {
            if (k < clips.size() && !clips[k].empty()) object().audio()->clip = clips[k];
            object().playSound();
            return;
        }
}

}  // namespace game
