/*
 * Chooses pictures by name, lays them out in rows, then renders each one and draws it twice, on
 * the grey left half and the dark right half. The layout runs first because the sheet's size
 * depends on it.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <sstream>

#include "manifest.h"
#include "png_file.h"

namespace assets {

namespace {

// One matching word is enough. Spaces count as part of a word, so "a, b" looks for " b".
bool wanted(const std::string& name, const std::string& only) {
    if (only.empty()) return true;
    std::istringstream words(only);
    std::string word;
    while (std::getline(words, word, ','))
        if (!word.empty() && name.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

bool writeContactSheet(const std::string& path, const std::string& only) {
    std::vector<const Picture*> chosen;
    for (const Picture& p : pictures())
        if (wanted(p.name, only)) chosen.push_back(&p);
    if (chosen.empty()) return false;
    // The whole set is shown small in a grid; a chosen few at full size, packed in rows.
    constexpr int gap = 8, rowWidth = 780;
    struct Place {
        int x, y, w, h;
        float scale;
    };
    std::vector<Place> places;
    int x = 0, y = 0, rowHeight = 0, half = 0;
    for (const Picture* p : chosen) {
        // For the whole set the longer side shrinks to 152 in a cell of 160, and small pictures
        // are not enlarged: 304 by 152 is drawn at 0.5.
        float scale = only.empty() ? std::min(1.0f, 152.0f / std::max(p->width, p->height)) : 1.0f;
        int w = only.empty() ? 160 : p->width + gap, h = only.empty() ? 160 : p->height + gap;
        // `x > 0` lets a picture wider than the row have one to itself instead of leaving an empty
        // row.
        if (x > 0 && x + w > (only.empty() ? 160 * 12 : rowWidth)) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        places.push_back({x, y, w, h, scale});
        x += w;
        half = std::max(half, x);
        rowHeight = std::max(rowHeight, h);
    }
    art::Canvas sheet(half * 2, y + rowHeight);
    sheet.generate([half](art::Vec2 p) { return p.x < half ? art::hex(0x808080) : art::hex(0x14233f); });
    for (size_t i = 0; i < chosen.size(); ++i) {
        art::Canvas c = render(*chosen[i]);
        const Place& pl = places[i];
        art::Vec2 centre{pl.x + pl.w * 0.5f, pl.y + pl.h * 0.5f};
        sheet.drawTransformed(c, centre, pl.scale, 0);
        sheet.drawTransformed(c, centre + art::Vec2{float(half), 0}, pl.scale, 0);
    }
    return art::writePng(sheet, path);
}

}  // namespace assets
