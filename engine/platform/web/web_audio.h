#pragma once
// Plays the game's sounds through the page's Web Audio (shell/frog.js): clips arrive from the sound
// worker after the first frame, and a clip asked for before it has arrived stays silent.
// Does not make, decode or stream sounds itself.
#include "engine/core/services/audio.h"

namespace engine {

class WebAudio : public Audio {
public:
    void play(const std::string& clip, float volume, bool loop, unsigned long long source) override;
    void stop(unsigned long long source) override;
    void setMasterVolume(float volume) override;
};

}  // namespace engine
