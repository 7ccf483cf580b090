/*
 * Chooses which pictures of a scene get a doubled copy, then builds those copies from the page
 * files. The choice gives a sorted list of names, and the second step returns one result per name
 * in the same order, so the two can be matched by index. Page files are streamed in strips, and
 * only the rows of the wanted rectangles are kept until they are doubled.
 */
#include "engine/platform/gles2/scene_sharp_copies.h"

#include <algorithm>

#include "engine/core/pictures/sharp_copy.h"
#include "engine/platform/gles2/draw_plan.h"

namespace engine {

std::vector<std::string> sharpCopiesWanted(const PictureBook& book, int scene) {
    std::vector<std::string> wanted;
    std::vector<int> pages = book.scenePages(scene);
    // scenePages is in ascending order, so the cut keeps the lowest page indices.
    if (pages.size() > static_cast<size_t>(kPageSlots)) pages.resize(kPageSlots);
    for (const auto& [name, picture] : book.scenePictures(scene)) {
        bool bound = std::find(pages.begin(), pages.end(), picture.page) != pages.end();
        TexelRect r = book.texelRect(picture);
        if (bound && wantsSharpCopy(picture, r.w, r.h)) wanted.push_back(name);
    }
    // The map's iteration order is unspecified; sorting before the cut makes the names kept depend
    // on the pictures alone.
    std::sort(wanted.begin(), wanted.end());
    if (wanted.size() > static_cast<size_t>(kSharpCopies)) wanted.resize(kSharpCopies);
    return wanted;
}

std::vector<SharpTexels> doubleSharpCopies(const PictureBook& book, int scene, const std::vector<std::string>& names) {
    std::vector<SharpTexels> out(names.size());
    std::vector<TexelRect> rects(names.size());
    std::vector<std::vector<uint8_t>> texels(names.size());
    std::vector<int> pages(names.size(), -1);  // -1: nothing to read
    for (size_t i = 0; i < names.size(); ++i) {
        const PagePicture* picture = book.find(scene, names[i]);
        if (!picture) continue;
        const PageFile& page = book.pages()[static_cast<size_t>(picture->page)];
        TexelRect r = rects[i] = book.texelRect(*picture);
        // A rectangle that does not fit its page leaves pages[i] at -1, so it is never read and
        // its result stays empty, like that of an unknown name.
        if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > page.width || r.y + r.h > page.height) continue;
        pages[i] = picture->page;
        texels[i].resize(static_cast<size_t>(r.w) * r.h * 4);
    }
    // Each page file once, keeping only its pictures' own rows as they stream past.
    for (size_t first = 0; first < names.size(); ++first) {
        // Only the first name on a page does the reading: with pages 2, 5, 2 the files are read at
        // indices 0 and 1, and index 2 is filled during the first read.
        if (pages[first] < 0 || std::find(pages.begin(), pages.begin() + first, pages[first]) != pages.begin() + first)
            continue;
        const PageFile& page = book.pages()[static_cast<size_t>(pages[first])];
        bool read = PictureBook::readPage(page, [&](int level, int, int, int row, int rows, const uint8_t* rgba) {
            if (level != 0) return;
            for (size_t i = first; i < names.size(); ++i) {
                if (pages[i] != pages[first]) continue;
                const TexelRect& r = rects[i];
                // Copies the rows that the strip and the rectangle share. For a rectangle at y =
                // 80 with h = 40, a strip of rows 64 to 95 gives rows 80 to 95, and the next strip
                // of 32 gives 96 to 119.
                for (int y = std::max(row, r.y); y < std::min(row + rows, r.y + r.h); ++y)
                    std::copy_n(rgba + (static_cast<size_t>(y - row) * page.width + r.x) * 4,
                                static_cast<size_t>(r.w) * 4, &texels[i][static_cast<size_t>(y - r.y) * r.w * 4]);
            }
        });
        for (size_t i = first; i < names.size(); ++i) {
            if (pages[i] != pages[first] || !read) continue;
            out[i].texels = doubledRepeating(texels[i].data(), rects[i].w, rects[i].h, rects[i].w);
            out[i].width = 2 * rects[i].w;
            out[i].height = 2 * rects[i].h;
        }
    }
    return out;
}

}  // namespace engine
