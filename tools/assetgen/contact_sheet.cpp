#include "contact_sheet.h"

#include <algorithm>

#include "manifest.h"
#include "png_file.h"

namespace assets {

bool writeContactSheet(const std::string& path) {
    constexpr int cell = 160, columns = 12;
    const auto& pics = pictures();
    int rows = int((pics.size() + columns - 1) / columns);
    int half = cell * columns;
    art::Canvas sheet(half * 2, cell * rows);
    sheet.generate([half](art::Vec2 p) { return p.x < half ? art::hex(0x808080) : art::hex(0x14233f); });
    for (size_t i = 0; i < pics.size(); ++i) {
        art::Canvas c = render(pics[i]);
        float scale = std::min(1.0f, float(cell - 8) / std::max(c.width(), c.height()));
        float cx = (i % columns) * cell + cell * 0.5f, cy = float(i / columns) * cell + cell * 0.5f;
        sheet.drawTransformed(c, {cx, cy}, scale, 0);
        sheet.drawTransformed(c, {cx + half, cy}, scale, 0);
    }
    return art::writePng(sheet, path);
}

}  // namespace assets
