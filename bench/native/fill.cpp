// Pixels the desktop renderer fills per frame, from its own draw plan and without a GPU: each planned quad's
// area on screen clipped to its camera's viewport (labels left out), whether it is blended, and how far its
// picture is shrunk (log2 texels per pixel; from about 0.43 a smaller mip level is read). Figures only, after the same
// 30 frames of warm-up as frogpond --stats, with no input.   frog_fill [--scene N] [--frames N] [--size WxH]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/gles2/draw_plan.h"
#include "tools/headless_runner/runner.h"

namespace {

struct P {
    double x, y;
};

// Sutherland-Hodgman against one edge of the viewport.
std::vector<P> clipEdge(const std::vector<P>& in, int axis, double bound, bool keepBelow) {
    // Walks each edge from a to b, the last one closing back to the first corner, and keeps the
    // corners in order. An empty polygon stays empty.
    std::vector<P> out;
    // Axis 0 compares x, any other value y; a point exactly on the bound counts as inside.
    auto inside = [&](const P& p) { return keepBelow ? (axis ? p.y : p.x) <= bound : (axis ? p.y : p.x) >= bound; };
    for (size_t i = 0; i < in.size(); ++i) {
        const P& a = in[i];
        const P& b = in[(i + 1) % in.size()];
        bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        // The edge crosses the bound, so av and bv differ and the division is sound. From x = -10
        // to 30 with the bound at 0, t is 10 / 40 = 0.25.
        if (ia != ib) {
            double av = axis ? a.y : a.x, bv = axis ? b.y : b.x;
            double t = (bound - av) / (bv - av);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

// Shoelace sum over the edges. The absolute value makes the corner order irrelevant, so a mirrored
// quad counts the same; a 2 by 3 rectangle sums to 12 and gives 6.
double area(const std::vector<P>& poly) {
    double s = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P& a = poly[i];
        const P& b = poly[(i + 1) % poly.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::abs(s) * 0.5;
}

// Applies the column-major matrix, then maps -1..1 onto the viewport: with vx 100 and vw 400, cx =
// 0.5 lands at 400. There is no division by w, so this holds only for matrices that leave w at 1,
// as orthographic ones do.
std::vector<P> screenCorners(const engine::PlannedItem& it, const engine::CameraPlan& cam) {
    const float* m = cam.matrix;
    std::vector<P> poly;
    for (const auto& c : it.corners) {
        double cx = m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12];
        double cy = m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13];
        poly.push_back({cam.vx + (cx + 1) * 0.5 * cam.vw, cam.vy + (cy + 1) * 0.5 * cam.vh});
    }
    return poly;
}

// Texels per screen pixel along the picture's steeper axis, in log2: above 0 the picture is drawn smaller
// than itself and its mipmaps are sampled.
double lod(const engine::PlannedItem& it, const engine::CameraPlan& cam, const engine::PictureBook& book) {
    // An item without a picture gets -99, low enough to lose to real values when main keeps the
    // largest.
    if (it.look.slot < 0 || it.look.place.page < 0) return -99;
    const auto& page = book.pages()[static_cast<size_t>(it.look.place.page)];
    std::vector<P> c = screenCorners(it, cam);
    // Corner 0 is shared by both edges: 0 to 1 pairs with the u difference below, 0 to 3 with the
    // v difference. Lengths are taken before clipping, since cutting a quad does not change its
    // picture's scale.
    double ex = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y), ey = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y);
    // A full 0..1 span with du 0.25 on a page 1024 wide is 256 texels; over 64 pixels that gives
    // log2(4) = 2.
    double tu = std::abs(it.uv[2] - it.uv[0]) * it.look.place.du * page.width;
    double tv = std::abs(it.uv[7] - it.uv[1]) * it.look.place.dv * page.height;
    if (ex <= 0 || ey <= 0) return -99;
    return std::log2(std::max(tu / ex, tv / ey));
}

// Cuts left, right, bottom and top in turn, each working on what the last one left. Fewer than
// three remaining corners enclose nothing and count as 0.
double onScreen(const engine::PlannedItem& it, const engine::CameraPlan& cam) {
    std::vector<P> poly = screenCorners(it, cam);
    poly = clipEdge(poly, 0, cam.vx, false);
    if (!poly.empty()) poly = clipEdge(poly, 0, cam.vx + cam.vw, true);
    if (!poly.empty()) poly = clipEdge(poly, 1, cam.vy, false);
    if (!poly.empty()) poly = clipEdge(poly, 1, cam.vy + cam.vh, true);
    return poly.size() >= 3 ? area(poly) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    headless::Options o;
    int frames = 600;
    // Arguments are read in pairs, so a last flag without a value is ignored, as is an unknown
    // pair.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--scene")) o.scene = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &o.screen.width, &o.screen.height);
    }
    headless::Run run(o);
    run.boot();
    // The counter plans with the same book that lod reads page sizes from, so page indices match.
    engine::PictureBook book = engine::PictureBook::load(FROG_ASSET_DIR);
    engine::CountingRenderer counter{book, true};
    struct Sum {
        double pixels = 0, blended = 0, lod = -99;
        bool mip = false;
        long long shown = 0;
    };
    std::map<std::string, Sum> byName;
    double total = 0, blended = 0;
    long long draws = 0, counted = 0;
    // Warm-up frames are included in the number asked for: 600 leaves 570 counted. The averages
    // divide by that count, so more than 30 are needed.
    for (int f = 1; f <= frames; ++f) {
        run.stepFrames(1);
        counter.draw(run.world(), o.screen.width, o.screen.height);
        if (f <= 30) continue;
        ++counted;
        draws += counter.lastDraws();
        for (const auto& cam : counter.lastPlan())
            for (const auto& it : cam.items) {
                if (it.kind == engine::PlannedItem::Kind::Label) continue;
                double a = onScreen(it, cam);
                std::string name = it.object ? it.object->name() : "(filler)";
                // The suffix keeps an object's extra quads in rows of their own, apart from its
                // plain picture.
                name += it.kind == engine::PlannedItem::Kind::Ground   ? " [ground]"
                        : it.kind == engine::PlannedItem::Kind::Under  ? " [under]"
                        : it.kind == engine::PlannedItem::Kind::Filler ? " [filler]"
                                                                       : "";
                // Items with the same camera, name and kind share a row, so its times a frame can
                // exceed 1.
                Sum& s = byName[cam.camera->name() + ": " + name];
                s.pixels += a;
                s.shown += 1;
                s.lod = std::max(s.lod, lod(it, cam, book));
                s.mip = it.look.place.mipmapped;
                // Overlapping quads each add their full area, so the total can pass one screen per
                // frame.
                total += a;
                if (it.blend) s.blended += a, blended += a;
            }
    }
    // Pixels of all counted frames together, which turns the sums into screens per frame in one
    // division.
    double screen = double(o.screen.width) * o.screen.height * double(counted);
    std::printf("scene %d, %lld frames counted: %.3f screens filled per frame (%.3f blended), %.2f draws\n", o.scene,
                counted, total / screen, blended / screen, double(draws) / double(counted));
    std::vector<std::pair<double, std::string>> rows;
    for (const auto& [name, s] : byName) rows.push_back({s.pixels, name});
    // Sorting through reverse iterators puts the largest area first.
    std::sort(rows.rbegin(), rows.rend());
    for (const auto& [px, name] : rows) {
        const Sum& s = byName[name];
        std::printf("  %-50s %.4f screens (%.4f blended), %.2f times a frame, lod %.2f%s\n", name.c_str(), px / screen,
                    s.blended / screen, double(s.shown) / double(counted), s.lod, s.mip ? " mip" : "");
    }
    return 0;
}
