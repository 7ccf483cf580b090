#pragma once
// Pictures and texts drawn over the whole game in screen pixels (the ad banner, the keyboard panel).
// Does not take input; whoever fills it also handles its presses.
#include <string>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/scene/components.h"

namespace engine {

struct OverlayItem {
    enum class Kind { Quad, Text } kind = Kind::Quad;
    Rect rect;            // quad: pixels, origin bottom-left; text: rect.x, rect.y is the anchor and a
                          // rect.w above 0 the widest it may be (left-aligned text then shows its end)
    std::string texture;  // quad picture; empty draws plain colour
    Color color{1, 1, 1, 1};
    std::string text;   // UTF-8
    float height = 16;  // text line height in pixels
    TextAlign align = TextAlign::Left;
    bool bold = false;
    bool caret = false;  // text: a caret drawn after its end, in its colour
};

// Drawn in list order, later items on top.
struct ScreenOverlay {
    std::vector<OverlayItem> items;
    void clear() { items.clear(); }
    void quad(Rect r, std::string texture, Color c) {
        OverlayItem i;
        i.rect = r;
        i.texture = std::move(texture);
        i.color = c;
        items.push_back(std::move(i));
    }
    // Text whose line is vertically centred on y.
    void text(std::string t, float x, float y, float height, Color c, TextAlign align, bool bold = false) {
        OverlayItem i;
        i.kind = OverlayItem::Kind::Text;
        i.rect = {x, y, 0, 0};
        i.text = std::move(t);
        i.height = height;
        i.color = c;
        i.align = align;
        i.bold = bold;
        items.push_back(std::move(i));
    }
};

}  // namespace engine
