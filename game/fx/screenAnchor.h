#pragma once
#include "engine/core/behaviour/behaviour.h"

namespace game {

// Keeps a control a set distance above the bottom of its camera's view, counted in phone units
// (a 360th of the screen's short side, the unit the banner is sized in), so it clears the banner on
// every screen shape.
class screenAnchor : public engine::BehaviourOf<screenAnchor> {
public:
    static constexpr const char* kClassName = "screenAnchor";

    engine::ObjRef viewCamera;
    float aboveBottom = 0;  // phone units from the view's lower edge to the object's lower edge
    float halfHeight = 0;   // world units from the object's lower edge to its centre
    // Phone units counted across the game's column in a window wider than a phone, not across the whole
    // short side; a scene value, so that older scenes' rounds replay with the pads where they were.
    bool columnUnits = false;

    void describe(engine::Fields& f) override;
    // Placed as soon as it is shown, and again once every creation hook has fitted the cameras.
    void onCreate() override { place(); }
    void onStart() override { place(); }

private:
    void place();
};

}  // namespace game
