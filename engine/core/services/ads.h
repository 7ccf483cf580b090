#pragma once
// Advertising: initialise with two identifiers, show and remove a named banner. Reports nothing back.
#include <string>

namespace engine {

enum class AdPosition { Top, Bottom, BottomCenter, TopCenter };

class AdService {
public:
    virtual ~AdService() = default;
    virtual void initialise(const std::string& bannerId, const std::string& fullScreenId) = 0;
    virtual void showBanner(int width, int height, AdPosition position, int marginY, const std::string& name) = 0;
    virtual void removeBanner(const std::string& name) = 0;
};

}  // namespace engine
