/*
 * Puts the bubble beside the frog, plays a timed run of pictures on it and turns a release into
 * the bonus choice. frogEmotion places the object and starts emotion, which sets btnState for
 * emotion 2. onRelease reads that flag to either write "false" or write "true" and start
 * loadPanel.
 */
#include "game/round/frogEmo.h"

#include "engine/core/engine.h"
#include "game/round/operationArgs.h"

namespace game {

void frogEmo::describe(engine::Fields& f) {
    f.field("frogEmoTex", frogEmoTex);
    f.field("frogPos", frogPos);
    f.field("btnState", btnState);
    f.field("frog_x", frog_x);
    f.field("loadPanelObj", loadPanelObj);
}

bool frogEmo::invoke(const std::string& op, const std::vector<std::string>& args) {
    if (op == "frogEmotion") frogEmotion(round::argInt(args, 0));
    else if (op == "emotion") run(emotion(round::argInt(args, 0)));
    else if (op == "loadPanel") run(loadPanel());
    else return false;
    return true;
}

void frogEmo::frogEmotion(int emo) {
    engine::SceneObject* frogObject = find("frog");
    if (!frogObject) return;
    engine::Vec3 p = frogObject->position();
    frogPos = p;
    // Keeps the bubble towards x = 10: a frog at x 8 gets it at 8.7, one at 11 gets it at 10.3.
    frog_x = p.x < 10 ? 0.7f : -0.7f;
    object().setPosition({p.x + frog_x, p.y + 0.6f, p.z + 0.2f});
    run(emotion(emo));
}

void frogEmo::show(size_t entry) {
    engine::MeshRenderer* r = object().renderer();
    if (!r || entry >= frogEmoTex.size()) {
        missing("bubble needs a renderer and five pictures");
        return;
    }
    r->material().texture = frogEmoTex[entry];
}

// Emotion 1 shows entries 1 and 4, emotion 2 shows 1, 2 and 3; other values end after the first
// second without a picture.
engine::Sequence frogEmo::emotion(int emo) {
    co_await seconds(1);
    if (emo != 1 && emo != 2) co_return;
    // Set before the first picture, so a release already opens the bonus while the pictures are
    // still changing.
    if (emo == 2) btnState = true;
    show(1);
    co_await seconds(1.2);
    if (emo == 1) {
        object().playSound();
        show(4);
        co_return;
    }
    show(2);
    co_await seconds(1.2);
    object().playSound();
    show(3);
}

void frogEmo::onRelease() {
    if (leaving_) return;
    if (!btnState) {
        settings().setString("bonusGame", "false");
        return;
    }
    settings().setString("bonusGame", "true");
    leaving_ = true;
    run(loadPanel());
}

// The wait gives the "close" clip time to play; scene 0 loads even when the panel is not set.
engine::Sequence frogEmo::loadPanel() {
    for (const char* name : {"gameOver", "text_score"})
        if (engine::SceneObject* o = find(name)) o->setActive(false);
    if (loadPanelObj) {
        loadPanelObj->setActive(true);
        if (loadPanelObj->animation()) loadPanelObj->animation()->play("close");
    } else {
        missing("loadPanelObj not set");
    }
    co_await seconds(1.5);
    engine().loadScene(0);
}

}  // namespace game
