#pragma once
// What a player sees of a screen, in pixels: the controls a finger can press, every line of text with
// the panel it sits on, and the banner; and the layout faults among them.
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/house_ads/house_ads.h"
#include "engine/platform/stb_text/stb_text.h"
#include "tools/headless_runner/runner.h"

namespace layout {

// Pixels, origin bottom-left.
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool overlaps(const Box& o, float slack) const;
    bool inside(const Box& o, float slack) const;
    bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    float area() const { return (x1 - x0) * (y1 - y0); }
};

struct Control {
    std::string name;
    Box box;
    Box view;               // the viewport of the camera it is pressed through
    Box pressable() const;  // the part inside that view
};

struct TextLine {
    std::string label;
    std::string text;
    Box box;  // measured with the font's advance widths
    Box view;
    std::string camera;
    std::string panel;  // the smallest picture drawn under it that holds its middle; empty: none
    Box panelBox;
    std::vector<std::string> crossed;  // other panels it runs over the edge of
    bool onPanel = false, onControl = false;
};

// A picture as the screen shows it, cut to its camera's view.
struct Picture {
    std::string name;
    Box box;
    bool backdrop = false;              // spans the screen's height: the game's column
    std::vector<std::string> covering;  // controls it is drawn over
};

struct Screen {
    engine::ScreenSize size;
    std::vector<Control> controls;
    std::vector<std::string> hiddenControls;  // drawn over by another screen, yet a press reaches them
    std::vector<TextLine> lines;
    std::vector<Picture> pictures;
    std::optional<Box> banner;
};

Screen measure(headless::Run& run, engine::StbText& font, const engine::HouseAds& ads);

// A finger's width kept free between a control and the banner, in pixels.
float bannerGap(engine::ScreenSize size);

// One sentence per fault: a control outside the screen or its view, too near the banner, two
// controls on one another or one under a picture drawn over it, a line of text wider than its panel,
// running into another line or over the edge of another panel, or too small to read, a picture or the
// banner wider than the game's column.
std::vector<std::string> faults(const Screen& s);

}  // namespace layout
