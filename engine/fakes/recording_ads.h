#pragma once
// An advertising service that only records the calls made to it.
#include <string>
#include <vector>

#include "engine/core/services/ads.h"

namespace engine {

class RecordingAds : public AdService {
public:
    void initialise(const std::string& banner, const std::string& full) override {
        calls.push_back("initialise " + banner + " " + full);
        if (forward) forward->initialise(banner, full);
    }
    void showBanner(int w, int h, AdPosition position, int marginY, const std::string& name) override {
        calls.push_back("showBanner " + std::to_string(w) + "x" + std::to_string(h) + " bottom-centre margin " +
                        std::to_string(marginY) + " " + name);
        if (forward) forward->showBanner(w, h, position, marginY, name);
    }
    void removeBanner(const std::string& name) override {
        calls.push_back("removeBanner " + name);
        if (forward) forward->removeBanner(name);
    }
    std::vector<std::string> calls;
    // A real service that gets the same calls (a screenshot tool shows the banner this way).
    AdService* forward = nullptr;
};

}  // namespace engine
