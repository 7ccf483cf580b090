/*
 * Looks up the shown texture on each update and writes the caption at the same index into the
 * object's label.
 */
#include "game/fx/textureCaption.h"

#include "engine/core/behaviour/fields.h"

namespace game {

void textureCaption::describe(engine::Fields& f) {
    f.field("pictureObj", pictureObj);
    f.field("textures", textures);
    f.field("captions", captions);
}

void textureCaption::onUpdate() {
    engine::TextLabel* label = object().label();
    if (!label || !pictureObj || !pictureObj->renderer()) return;
    const std::string& shown = pictureObj->renderer()->shownTexture();
    // The shorter list bounds the search, so a texture without a partner caption counts as
    // unlisted; with duplicates the first match wins.
    for (size_t k = 0; k < textures.size() && k < captions.size(); ++k)
        if (textures[k] == shown) {
            // Assigned only on a change, so an idle frame copies nothing.
            if (label->text != captions[k]) label->text = captions[k];
            return;
        }
    if (!label->text.empty()) label->text.clear();
}

}  // namespace game
