#include "engine/platform/gles2/picture_cover.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace engine {

namespace {

// Cells at least this many texels a side, at most this many cells a side: a few quads a picture at most.
constexpr int kMinCell = 16;
constexpr int kMaxCells = 16;
// A solid or a clear rectangle smaller than this share of what shows is not worth the extra quads.
constexpr float kWorthIt = 0.1f;

struct Box {
    int x0, y0, x1, y1;  // cells, end exclusive
    int area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

// The largest rectangle of cells `is` says yes to, inside `within`.
template <typename Is>
Box largest(const Box& within, const Is& is) {
    Box best{0, 0, 0, 0};
    for (int y0 = within.y0; y0 < within.y1; ++y0)
        for (int x0 = within.x0; x0 < within.x1; ++x0) {
            if (!is(x0, y0)) continue;
            // Grows up row by row, the run along x narrowing to what every row so far allows.
            int x1 = within.x1;
            for (int y1 = y0; y1 < within.y1 && is(x0, y1); ++y1) {
                int x = x0;
                while (x < x1 && is(x, y1)) ++x;
                x1 = x;
                Box b{x0, y0, x1, y1 + 1};
                if (b.area() > best.area()) best = b;
            }
        }
    return best;
}

}  // namespace

CoverGrid::CoverGrid(int width, int height) : w_(std::max(1, width)), h_(std::max(1, height)) {
    cw_ = std::max(kMinCell, (w_ + kMaxCells - 1) / kMaxCells);
    ch_ = std::max(kMinCell, (h_ + kMaxCells - 1) / kMaxCells);
    nx_ = (w_ + cw_ - 1) / cw_;
    ny_ = (h_ + ch_ - 1) / ch_;
    shows_.assign(size_t(nx_) * ny_, 0);
    hides_.assign(size_t(nx_) * ny_, 1);
}

void CoverGrid::texel(int x, int y, uint8_t alpha) {
    // Every cell whose texels, or the ring of one texel around them, hold this one.
    auto span = [](int at, int cell, int cells, int& lo, int& hi) {
        lo = std::max(0, (at + cell - 1 + cell) / cell - 2);   // the lowest cell c with (c + 1) * cell >= at
        hi = std::min(cells - 1, (at + 1 + cell) / cell - 1);  // the highest cell c with c * cell - 1 <= at
    };
    if (x < -1 || y < -1 || x > w_ || y > h_) return;
    int cx0, cx1, cy0, cy1;
    span(x, cw_, nx_, cx0, cx1);
    span(y, ch_, ny_, cy0, cy1);
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
            size_t c = size_t(cy) * nx_ + cx;
            shows_[c] |= alpha > 0;
            hides_[c] &= alpha == 255;
        }
}

PictureCover CoverGrid::cover() const {
    auto shows = [&](int x, int y) { return shows_[size_t(y) * nx_ + x] != 0; };
    auto solid = [&](int x, int y) { return hides_[size_t(y) * nx_ + x] != 0; };
    auto clear = [&](int x, int y) { return !shows(x, y); };
    // What shows, in cells, trimmed: none when nothing shows there.
    auto trim = [&](const Box& b) {
        Box t{b.x1, b.y1, b.x0, b.y0};
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                if (shows(x, y))
                    t = {std::min(t.x0, x), std::min(t.y0, y), std::max(t.x1, x + 1), std::max(t.y1, y + 1)};
        return t;
    };
    PictureCover cover;
    Box all = trim({0, 0, nx_, ny_});
    if (all.area() == 0) return cover;
    auto part = [&](const Box& b, bool isSolid) {
        auto u = [&](int c) { return float(std::min(w_, c * cw_)) / float(w_); };
        auto v = [&](int c) { return float(std::min(h_, c * ch_)) / float(h_); };
        cover.parts.push_back({u(b.x0), v(b.y0), u(b.x1), v(b.y1), isSolid});
    };
    Box middle = largest(all, solid);
    bool isSolid = float(middle.area()) >= kWorthIt * float(all.area());
    if (!isSolid) {
        middle = largest(all, clear);
        if (float(middle.area()) < kWorthIt * float(all.area())) middle = {0, 0, 0, 0};
    }
    if (middle.area() == 0) {
        part(all, false);
        return cover;
    }
    // The middle and what lies around it, on one grid: parts that meet share their corners, so that a turned
    // picture's parts meet without a pixel drawn twice or left out where a corner would lie on an edge.
    const int xs[4] = {all.x0, middle.x0, middle.x1, all.x1}, ys[4] = {all.y0, middle.y0, middle.y1, all.y1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Box b{xs[i], ys[j], xs[i + 1], ys[j + 1]};
            if (b.area() == 0) continue;
            if (i == 1 && j == 1) {
                if (isSolid) part(b, true);
            } else if (trim(b).area() > 0) {
                part(b, false);
            }
        }
    return cover;
}

std::vector<SceneCovers> findCovers(const PictureBook& book) {
    // Each page's pictures, once however many scenes draw them.
    struct Wanted {
        TexelRect rect;
        CoverGrid grid;
        std::vector<std::pair<size_t, std::string>> names;  // scene, name
    };
    std::map<int, std::map<std::tuple<int, int, int, int>, Wanted>> pages;
    std::vector<SceneCovers> out(book.sceneCount());
    for (size_t scene = 0; scene < out.size(); ++scene) {
        for (const auto& [name, picture] : book.scenePictures(int(scene))) {
            if (picture.repeat) continue;
            TexelRect r = book.texelRect(picture);
            auto key = std::make_tuple(r.x, r.y, r.w, r.h);
            auto& onPage = pages[picture.page];
            auto it = onPage.find(key);
            if (it == onPage.end()) it = onPage.emplace(key, Wanted{r, CoverGrid(r.w, r.h), {}}).first;
            it->second.names.emplace_back(scene, name);
        }
    }
    for (auto& [index, wanted] : pages) {
        const PageFile& page = book.pages()[size_t(index)];
        bool read = PictureBook::readPage(page, [&](int level, int w, int, int row, int rows, const uint8_t* rgba) {
            if (level != 0) return;
            for (auto& [key, want] : wanted) {
                const TexelRect& r = want.rect;
                int y0 = std::max(row, r.y - 1), y1 = std::min(row + rows, r.y + r.h + 1);
                int x0 = std::max(0, r.x - 1), x1 = std::min(w, r.x + r.w + 1);
                for (int y = y0; y < y1; ++y) {
                    const uint8_t* line = rgba + size_t(y - row) * size_t(w) * 4;
                    for (int x = x0; x < x1; ++x) want.grid.texel(x - r.x, y - r.y, line[size_t(x) * 4 + 3]);
                }
            }
        });
        if (!read) continue;
        for (auto& [key, want] : wanted) {
            PictureCover cover = want.grid.cover();
            for (const auto& [scene, name] : want.names) out[scene][name] = cover;
        }
    }
    return out;
}

}  // namespace engine
