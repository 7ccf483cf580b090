#pragma once
// Every sound the game plays, each filling a buffer already sized by the manifest.
#include "synth.h"

namespace sfx {

// sound_defs.cpp
void makeJump(Sound& s);
void makeSplash(Sound& s);
void makeLand(Sound& s);
void makeBeep(Sound& s);
void makeStart(Sound& s);
void makeClick(Sound& s);
void makePop(Sound& s);
void makeBubble(Sound& s);
void makeItem(Sound& s);
void makeCroak(Sound& s);
void makeBonus(Sound& s);
void makeCatch(Sound& s);
void makeBuzz(Sound& s);
void makeGameOver(Sound& s);
void makeTally(Sound& s);
void makeMedal(Sound& s);
void makeOpen(Sound& s);
void makeWriteOk(Sound& s);
void makeWriteFail(Sound& s);

// music_defs.cpp
inline constexpr float titleTuneSeconds = 12.0f;  // whole bars, so the loops meet cleanly
inline constexpr float roundTuneSeconds = 9.6f;
void makeTitleTune(Sound& s);
void makeRoundTune(Sound& s);

}  // namespace sfx
