#pragma once
// The game's screens are made for a phone held upright. A wider window (a desktop window, a tablet held
// sideways) shows them in a column as wide as the title's backdrop, and counts phone units across it.
#include <algorithm>

#include "engine/core/scene/camera_math.h"

namespace game {

// The title backdrop's width over the main camera's view height (7.2 across, 2 x 4.38 high).
inline constexpr float kColumnAspect = 7.2f / (2 * 4.38f);

// Pixels to a phone unit: 1/360 of the phone's short side, or of the column in a wider window.
inline float phoneUnitPixels(engine::ScreenSize screen) {
    float column = std::min(static_cast<float>(screen.width), static_cast<float>(screen.height) * kColumnAspect);
    return std::min(column, static_cast<float>(std::min(screen.width, screen.height))) / 360.0f;
}

}  // namespace game
