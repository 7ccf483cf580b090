#include "atlas.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/pictures/page_file.h"
#include "engine/core/pictures/page_texels.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

namespace assets {

namespace {

constexpr int kMaxPage = 2048;  // the largest texture every GLES2 phone takes

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// Mipmapped pictures sit in a border this wide, on multiples of it: their first levels are then their
// own mipmaps, and what filtering reaches past an edge is that edge, as if each had a texture of its own.
constexpr int kMipBorder = 8;

bool opaque(const ShippedPicture& p) {
    for (size_t i = 3; i < p.rgba.size(); i += 4)
        if (p.rgba[i] != 255) return false;
    return true;
}

// The picture at half size, premultiplied: exactly what its first mipmap level held on a page.
ShippedPicture halfSize(const ShippedPicture& p) {
    ShippedPicture out{p.name, p.width / 2, p.height / 2, p.repeat, {}, true};
    std::vector<uint8_t> pm = p.rgba;
    engine::pictures::premultiplyTexels(pm.data(), pm.size() / 4);
    int w = 0, h = 0;
    engine::pictures::halve(pm.data(), p.width, p.height, out.rgba, w, h);
    return out;
}

struct Cell {
    const ShippedPicture* picture;
    int border;
    int w, h;   // with the border
    int group;  // the scene file that first names it
};

struct Packed {
    std::vector<std::pair<const Cell*, std::pair<int, int>>> placed;  // cell, (x, y from the top)
    int width = 0, height = 0;
};

// Skyline packing by stb_rect_pack, in the order given (one cell at a time: stb would sort them by height):
// each cell goes where its top ends lowest, or (`bestFit`) where it also leaves the least space beneath it.
Packed shelve(const std::vector<const Cell*>& cells, int width, bool powerOfTwoHeight, bool bestFit) {
    Packed out;
    out.width = width;
    stbrp_context context;
    std::vector<stbrp_node> nodes(static_cast<size_t>(width));  // one per column: no rounding of the widths
    stbrp_init_target(&context, width, kMaxPage, nodes.data(), int(nodes.size()));
    stbrp_setup_heuristic(&context,
                          bestFit ? STBRP_HEURISTIC_Skyline_BF_sortHeight : STBRP_HEURISTIC_Skyline_BL_sortHeight);
    for (const Cell* c : cells) {
        stbrp_rect r{0, c->w, c->h, 0, 0, 0};
        stbrp_pack_rects(&context, &r, 1);
        if (!r.was_packed) continue;  // left for another page; smaller cells may still fit
        out.placed.push_back({c, {r.x, r.y}});
        out.height = std::max(out.height, r.y + c->h);
    }
    out.height = powerOfTwoHeight ? nextPowerOfTwo(out.height) : (out.height + 3) / 4 * 4;
    return out;
}

int64_t area(const Packed& p) { return int64_t(p.width) * p.height; }

// The cells in a few orders worth trying: as given (pictures drawn together side by side), then tallest,
// widest and largest first, which pack tighter.
std::vector<std::vector<const Cell*>> orders(const std::vector<const Cell*>& cells) {
    std::vector<std::vector<const Cell*>> out(4, cells);
    auto by = [](auto key) {
        return [key](const Cell* a, const Cell* b) {
            return key(a) != key(b) ? key(a) > key(b) : a->picture->name < b->picture->name;
        };
    };
    std::stable_sort(out[1].begin(), out[1].end(), by([](const Cell* c) { return int64_t(c->h) << 16 | c->w; }));
    std::stable_sort(out[2].begin(), out[2].end(), by([](const Cell* c) { return int64_t(c->w) << 16 | c->h; }));
    std::stable_sort(out[3].begin(), out[3].end(), by([](const Cell* c) { return int64_t(c->w) * c->h; }));
    return out;
}

// Mipmapped pages are power-of-two sized, as GLES2 and WebGL 1 need for mipmaps; others any multiple of 64.
std::vector<int> widths(bool mipmapped) {
    std::vector<int> out;
    for (int w = 64; w <= kMaxPage; w = mipmapped ? w * 2 : w + 64) out.push_back(w);
    return out;
}

// The smallest page that takes every cell, else a full-width page of as many as fit.
Packed bestPage(const std::vector<const Cell*>& cells, bool mipmapped) {
    Packed best;
    for (const auto& order : orders(cells))
        for (int width : widths(mipmapped))
            for (bool bestFit : {false, true}) {
                Packed p = shelve(order, width, mipmapped, bestFit);
                bool all = p.placed.size() == cells.size();
                if (all && (best.placed.size() != cells.size() || area(p) < area(best))) best = p;
                if (!all && best.placed.size() != cells.size() && p.placed.size() > best.placed.size()) best = p;
            }
    return best;
}

std::vector<const Cell*> unplaced(const std::vector<const Cell*>& cells, const Packed& p) {
    std::vector<const Cell*> out;
    for (const Cell* c : cells)
        if (std::none_of(p.placed.begin(), p.placed.end(), [&](const auto& at) { return at.first == c; }))
            out.push_back(c);
    return out;
}

// The pages for these cells: one page, or two when two hold them in less texture memory. A mipmapped page
// that takes every cell can be near twice what they need. The cells are split only between the scene files
// that name them, since pictures of one file tend to be drawn together and a change of page between two
// of them is another draw call.
std::vector<Packed> pagesFor(const std::vector<const Cell*>& cells, bool mipmapped) {
    Packed one = bestPage(cells, mipmapped);
    std::vector<Packed> best{one};
    if (!mipmapped || one.placed.size() != cells.size()) return best;
    int64_t bestArea = area(one);
    for (size_t at = 1; at < cells.size(); ++at) {
        if (cells[at]->group == cells[at - 1]->group) continue;
        std::vector<const Cell*> head(cells.begin(), cells.begin() + long(at)),
            tail(cells.begin() + long(at), cells.end());
        Packed first = bestPage(head, mipmapped), second = bestPage(tail, mipmapped);
        if (first.placed.size() != head.size() || second.placed.size() != tail.size()) continue;
        if (area(first) + area(second) < bestArea) best = {first, second}, bestArea = area(first) + area(second);
    }
    return best;
}

// The picture premultiplied into its place on level 0, then its border around it.
void blit(const Placement& at, const ShippedPicture& p, Page& page) {
    std::vector<uint8_t>& dst = page.levels[0];
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* s = &p.rgba[size_t(y) * p.width * 4];
        int row = at.y + p.height - 1 - y;  // bottom row first
        uint8_t* d = &dst[(size_t(row) * page.width + at.x) * 4];
        std::copy_n(s, size_t(p.width) * 4, d);
        if (!p.premultiplied) engine::pictures::premultiplyTexels(d, size_t(p.width));
    }
    engine::pictures::copyBorder(dst.data(), page.width, page.height, {at.x, at.y, at.w, at.h, at.border, at.repeat});
}

void appendPages(std::vector<Cell>& cells, bool mipmapped, int scene, PageSet& set,
                 std::map<std::string, Placement>& where) {
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.h != b.h) return a.h > b.h;
        if (a.w != b.w) return a.w > b.w;
        return a.picture->name < b.picture->name;
    });
    std::vector<const Cell*> left;
    for (const Cell& c : cells) left.push_back(&c);
    for (int n = 0; !left.empty();) {
        std::vector<Packed> packs = pagesFor(left, mipmapped);
        if (packs.front().placed.empty()) break;  // a picture larger than any page stays a file of its own
        for (const Packed& packed : packs) {
            Page page;
            page.file = "page_" + std::to_string(scene) + (mipmapped ? "_mip" : "_flat") + std::to_string(n++) + ".pma";
            page.width = packed.width;
            page.height = packed.height;
            page.mipmapped = mipmapped;
            page.levels.emplace_back(size_t(page.width) * page.height * 4, 0);
            int index = int(set.pages.size());
            for (const auto& [cell, at] : packed.placed) {
                const ShippedPicture& p = *cell->picture;
                int b = cell->border;
                Placement pl{
                    p.name, index,    at.first + b, page.height - (at.second + b) - p.height, p.width, p.height,
                    b,      p.repeat, opaque(p)};
                blit(pl, p, page);
                where[p.name] = pl;
            }
            if (mipmapped) engine::pictures::appendMipLevels(page.levels, page.width, page.height);
            set.pages.push_back(std::move(page));
            left = unplaced(left, packed);
        }
    }
}

int64_t pageBytes(const Page& p) {
    int64_t bytes = 0;
    for (const auto& level : p.levels) bytes += int64_t(level.size());
    return bytes;
}

// One scene's pages, as packPages makes them, with the size list applied or not.
PageSet packScene(const std::vector<ShippedPicture>& pictures, const ScenePictures& named, int scene,
                  const SceneSizes& size) {
    std::vector<ShippedPicture> halved;
    halved.reserve(size.half.size());  // cells point into it
    std::vector<Cell> mip, flat;
    for (const ShippedPicture& whole : pictures) {
        auto in = named.find(whole.name);
        if (in == named.end()) continue;
        bool half = size.half.count(whole.name) && whole.width % 2 == 0 && whole.height % 2 == 0;
        if (half) halved.push_back(halfSize(whole));
        const ShippedPicture& p = half ? halved.back() : whole;
        // Pictures that tile are drawn large and wrap in the shader, where mipmaps would show seams; so are
        // pictures the scene never draws smaller than themselves. Everything else shares mipmapped pages.
        bool tiles = p.repeat && !p.name.ends_with("_sheet");
        auto cell = [](int v) { return (v + 2 * kMipBorder + kMipBorder - 1) / kMipBorder * kMipBorder; };
        if (tiles || size.flat.count(p.name)) flat.push_back({&p, 1, p.width + 2, p.height + 2, in->second});
        else mip.push_back({&p, kMipBorder, cell(p.width), cell(p.height), in->second});
    }
    PageSet set;
    std::map<std::string, Placement> where;
    appendPages(mip, true, scene, set, where);
    appendPages(flat, false, scene, set, where);
    std::vector<Placement> list;
    for (const ShippedPicture& p : pictures)
        if (auto it = where.find(p.name); it != where.end()) list.push_back(it->second);
    set.scenes.push_back(std::move(list));
    return set;
}

}  // namespace

PageSet packPages(const std::vector<ShippedPicture>& pictures, const std::vector<ScenePictures>& byScene,
                  const std::vector<SceneSizes>& sizes) {
    PageSet set;
    for (size_t scene = 0; scene < byScene.size(); ++scene) {
        // The size list is used only where it saves texture memory: a picture moved to a page without
        // mipmaps can also split a batch, when what it is drawn between stays on the mipmapped page.
        auto bytes = [](const PageSet& s) {
            int64_t total = 0;
            for (const Page& page : s.pages) total += pageBytes(page);
            return total;
        };
        SceneSizes used;
        PageSet best = packScene(pictures, byScene[scene], int(scene), used);
        if (scene < sizes.size()) {
            // Whole lists first, then each picture on its own, largest first, kept where it helps.
            const SceneSizes& size = sizes[scene];
            std::vector<SceneSizes> tries{{{}, size.half}, {size.flat, {}}, size};
            std::vector<std::pair<int64_t, std::string>> one;
            for (const ShippedPicture& p : pictures)
                if (size.flat.count(p.name) || size.half.count(p.name))
                    one.push_back({-int64_t(p.width) * p.height, p.name});
            std::sort(one.begin(), one.end());
            for (size_t t = 0; t < tries.size() + one.size(); ++t) {
                SceneSizes tried = t < tries.size() ? tries[t] : used;
                if (t >= tries.size()) {
                    const std::string& name = one[t - tries.size()].second;
                    std::set<std::string>& list = size.flat.count(name) ? tried.flat : tried.half;
                    if (!list.erase(name)) list.insert(name);
                }
                PageSet p = packScene(pictures, byScene[scene], int(scene), tried);
                if (bytes(p) < bytes(best)) best = std::move(p), used = tried;
            }
        }
        int first = int(set.pages.size());
        for (Page& page : best.pages) set.pages.push_back(std::move(page));
        for (Placement& at : best.scenes[0]) at.page += first;
        set.scenes.push_back(std::move(best.scenes[0]));
    }
    return set;
}

std::vector<uint8_t> encodePage(const Page& page) {
    return engine::pictures::encodePage(page.width, page.height, page.levels);
}

std::string pageListJson(const PageSet& set) {
    std::ostringstream out;
    out << "{\n  \"pages\": [\n";
    for (size_t i = 0; i < set.pages.size(); ++i) {
        const Page& p = set.pages[i];
        out << "    {\"file\": \"" << p.file << "\", \"width\": " << p.width << ", \"height\": " << p.height
            << ", \"levels\": " << p.levels.size() << "}" << (i + 1 < set.pages.size() ? ",\n" : "\n");
    }
    out << "  ],\n  \"scenes\": [\n";
    for (size_t s = 0; s < set.scenes.size(); ++s) {
        out << "    [\n";
        const auto& list = set.scenes[s];
        for (size_t i = 0; i < list.size(); ++i) {
            const Placement& p = list[i];
            out << "      {\"name\": \"" << p.name << "\", \"page\": " << p.page << ", \"x\": " << p.x
                << ", \"y\": " << p.y << ", \"w\": " << p.w << ", \"h\": " << p.h << ", \"border\": " << p.border
                << ", \"repeat\": " << (p.repeat ? "true" : "false")
                << ", \"opaque\": " << (p.opaque ? "true" : "false") << "}" << (i + 1 < list.size() ? ",\n" : "\n");
        }
        out << "    ]" << (s + 1 < set.scenes.size() ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
    return out.str();
}

bool writePages(const PageSet& set, const std::string& dir, std::string* error) {
    for (const Page& p : set.pages) {
        std::vector<uint8_t> bytes = encodePage(p);
        std::ofstream f(dir + "/" + p.file, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) return *error = "cannot write " + dir + "/" + p.file, false;
    }
    std::ofstream list(dir + "/atlas.json", std::ios::binary);
    list << pageListJson(set);
    if (!list) return *error = "cannot write " + dir + "/atlas.json", false;
    return true;
}

}  // namespace assets
