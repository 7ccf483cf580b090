#pragma once
// Backends that do nothing: the headless run and tests that need no pictures, sound or ads.
#include "engine/core/services/ads.h"
#include "engine/core/services/audio.h"
#include "engine/core/services/renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    void draw(const World&, int, int) override {}
};

class NullAudio : public Audio {
public:
    void play(const std::string&, float, bool, unsigned long long) override {}
    void stop(unsigned long long) override {}
    void setMasterVolume(float) override {}
};

class NullAds : public AdService {
public:
    void initialise(const std::string&, const std::string&) override {}
    void showBanner(int, int, AdPosition, int, const std::string&) override {}
    void removeBanner(const std::string&) override {}
};

}  // namespace engine
