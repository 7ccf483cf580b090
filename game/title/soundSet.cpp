/*
 * Keeps the "Sound" setting, the button's picture and the master volume in step by sending each
 * change through SoundState. Creation stores the first-run default, start applies the stored
 * value, and a release flips it.
 */
#include "game/title/soundSet.h"

#include "engine/core/engine.h"
#include "engine/core/services/settings_store.h"

namespace game {

void soundSet::describe(engine::Fields& f) {
    f.field("soundOn", soundOn);
    f.field("setTexture", setTexture);
    f.field("setSprite", setSprite);
    f.field("textureUse", textureUse);
}

// The very first run starts with sound on.
void soundSet::onCreate() {
    if (settings().getInt("FirstPlay") != 1) {
        settings().setInt("FirstPlay", 1);
        settings().setInt("Sound", 1);
    }
}

void soundSet::onStart() {
    int state = settings().getInt("Sound");
    soundOn = state == 1;
    SoundState(state);
}

void soundSet::onRelease() {
    soundOn = !soundOn;
    SoundState(soundOn ? 1 : 0);
}

void soundSet::SoundState(int getState) {
    settings().setInt("Sound", getState);
    bool on = getState == 1;
    // Picture 0 stands for on and picture 1 for off, in whichever list textureUse selects. A
    // missing renderer or picture is reported, but the volume is still set below.
    size_t picture = on ? 0 : 1;
    const std::vector<std::string>& pictures = textureUse ? setTexture : setSprite;
    engine::MeshRenderer* r = object().renderer();
    if (!r) missing("a renderer for the sound pictures");
    else if (picture >= pictures.size())
        missing(textureUse ? "setTexture entries 0 and 1" : "setSprite entries 0 and 1");
    else if (textureUse) r->material().texture = pictures[picture];
    else r->spriteName = pictures[picture];
    engine().setMasterVolume(on ? 1.0f : 0.0f);
}

}  // namespace game
