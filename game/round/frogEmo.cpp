#include "game/round/frogEmo.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene/camera_math.h"
#include "game/round/operationArgs.h"

namespace game {

void frogEmo::describe(engine::Fields& f) {
    f.field("frogEmoTex", frogEmoTex);
    f.field("frogPos", frogPos);
    f.field("btnState", btnState);
    f.field("frog_x", frog_x);
    f.field("loadPanelObj", loadPanelObj);
    f.field("keepClear", keepClear);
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
    frog_x = p.x < 10 ? 0.7f : -0.7f;
    object().setPosition({p.x + frog_x, p.y + 0.6f, p.z + 0.2f});
    if (keepClear) keepClearOfPanel();
    run(emotion(emo));
}

// The bubble's camera draws over the end panels: where the frog stopped high up the bubble and its
// "Bonus? Tap!" would cover the score panel and the button under it, so they go down below them; and
// near the edge of the pond they move in far enough for the caption to show whole.
void frogEmo::keepClearOfPanel() {
    engine::SceneObject* panelCam = tryFind("endCamera");
    engine::SceneObject* ownCam = tryFind("bubbleCamera");
    const engine::MeshRenderer* look = object().renderer();
    if (!panelCam || !panelCam->camera() || !ownCam || !ownCam->camera() || !look) return;
    engine::ScreenSize screen = engine().screen();
    auto screenAt = [&](const engine::SceneObject& cam, const engine::SceneObject& o, float localY) {
        return engine::worldToScreen(cam, o.localToWorldPoint({0, localY, 0}), screen);
    };
    // The panel and the button that shows under it a few seconds later (the upload control, or the
    // restart control in its place), from the panel's top to the button's bottom.
    engine::SceneObject* panel = tryFind("scorePanelBG");
    engine::SceneObject* button = world().findAny("scoreInput");
    if (!panel) return;  // no panel showing: the bubble stays by the frog
    float blockTop = -1, blockBottom = -1;
    for (engine::SceneObject* o : {panel, button}) {
        if (!o || !o->renderer()) continue;
        float half = o->renderer()->size.y * 0.5f;
        float t = screenAt(*panelCam, *o, half).y, b = screenAt(*panelCam, *o, -half).y;
        blockTop = blockTop < 0 ? t : std::max(blockTop, t);
        blockBottom = blockBottom < 0 ? b : std::min(blockBottom, b);
    }
    float viewPixels = ownCam->camera()->viewport.h * static_cast<float>(screen.height);
    if (viewPixels <= 0) return;
    float worldPerPixel = 2 * ownCam->camera()->size / viewPixels;
    constexpr float kBelowBubble = 0.95f, kCaptionHalfWidth = 1.25f, kMargin = 0.1f;
    engine::Vec3 at = object().position();
    float top = screenAt(*ownCam, object(), look->size.y * 0.5f).y;
    float bottom = screenAt(*ownCam, object(), -kBelowBubble).y;
    if (blockTop >= 0 && top > blockBottom && bottom < blockTop) at.y -= (top - blockBottom) * worldPerPixel + kMargin;
    const engine::Rect& v = ownCam->camera()->viewport;
    float left = v.x * static_cast<float>(screen.width), right = (v.x + v.w) * static_cast<float>(screen.width);
    float x = screenAt(*ownCam, object(), 0).x, keep = kCaptionHalfWidth / worldPerPixel;
    // Screen x runs against world x in the round (world +x is on the player's left).
    float shift = x < left + keep ? left + keep - x : x > right - keep ? right - keep - x : 0;
    at.x -= shift * worldPerPixel;
    object().setPosition(at);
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
