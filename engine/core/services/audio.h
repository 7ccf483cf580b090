#pragma once
// Plays named sounds at the master volume. Does not decode files during play.
#include <string>

namespace engine {

class Audio {
public:
    virtual ~Audio() = default;
    // source identifies the playing sound so that a looping one can be stopped.
    virtual void play(const std::string& clip, float volume, bool loop, unsigned long long source) = 0;
    virtual void stop(unsigned long long source) = 0;
    virtual void setMasterVolume(float volume) = 0;
    // Called once per frame.
    virtual void update() {}
};

}  // namespace engine
