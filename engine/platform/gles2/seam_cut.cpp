#include "engine/platform/gles2/seam_cut.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A coordinate along the item: `at0` at its start edge, changing by `span` to its far edge.
struct Run {
    float at0, span;
    float at(float p) const { return at0 + p * span; }
};

// Where, from 0 to 1 along the item, a coordinate passes a whole number (a seam between copies). Counted,
// so that it ends even where a float no longer holds whole steps (an offset of millions from a scene file).
void seams(const Run& r, std::vector<float>& cuts) {
    double lo = std::min(r.at(0), r.at(1)), hi = std::max(r.at(0), r.at(1)), first = std::floor(lo) + 1;
    for (int i = 0; i <= kMaxFoldedCopies && first + i < hi; ++i)
        cuts.push_back(static_cast<float>((first + i - r.at0) / r.span));
}

// Kept in floats: a scale from a scene file may be past what an int holds.
float copiesAcross(const Run& r) {
    return std::ceil(std::max(r.at(0), r.at(1))) - std::floor(std::min(r.at(0), r.at(1)));
}

// The item's coordinates as runs: ground u along its first edge, v along its second, and the layer's,
// each along whichever edge it changes on (both edges lie along the camera's axes, as does the layer).
struct Runs {
    Run u, v;
    Vec2 layer0, layerAlongS, layerAlongT;
    bool layerXAlongS, layerYAlongS;
    Run layerX() const { return {layer0.x, layerXAlongS ? layerAlongS.x : layerAlongT.x}; }
    Run layerY() const { return {layer0.y, layerYAlongS ? layerAlongS.y : layerAlongT.y}; }
};

Runs runs(const PlannedItem& it, const Overlay& o) {
    Runs r;
    r.u = {it.uv[0], it.uv[2] - it.uv[0]};
    r.v = {it.uv[1], it.uv[7] - it.uv[1]};
    r.layer0 = o.uvAt(it.corners[0]);
    Vec2 s = o.uvAt(it.corners[1]), t = o.uvAt(it.corners[3]);
    r.layerAlongS = {s.x - r.layer0.x, s.y - r.layer0.y};
    r.layerAlongT = {t.x - r.layer0.x, t.y - r.layer0.y};
    r.layerXAlongS = std::fabs(r.layerAlongS.x) >= std::fabs(r.layerAlongT.x);
    r.layerYAlongS = std::fabs(r.layerAlongS.y) >= std::fabs(r.layerAlongT.y);
    return r;
}

Vec2 layerAt(const Runs& r, float s, float t) {
    return {r.layer0.x + s * r.layerAlongS.x + t * r.layerAlongT.x,
            r.layer0.y + s * r.layerAlongS.y + t * r.layerAlongT.y};
}

void sortedCuts(std::vector<float>& cuts) {
    cuts.push_back(0);
    cuts.push_back(1);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
}

}  // namespace

bool foldable(const PlannedItem& it, const Overlay& o) {
    Runs r = runs(it, o);
    auto few = [](const Run& run) {
        return std::isfinite(run.at0) && std::isfinite(run.span) && copiesAcross(run) <= kMaxFoldedCopies;
    };
    bool own = !it.wrap || (few(r.u) && few(r.v));
    return own && (!o.wrap || (few(r.layerX()) && few(r.layerY())));
}

void cutAtSeams(const PlannedItem& it, const Overlay& o, std::vector<GroundPiece>& out) {
    SeamCuts cuts;
    cutAtSeams(it, o, out, cuts);
}

void cutAtSeams(const PlannedItem& it, const Overlay& o, std::vector<GroundPiece>& out, SeamCuts& cuts) {
    Runs r = runs(it, o);
    std::vector<float>& alongS = cuts.alongS;
    std::vector<float>& alongT = cuts.alongT;
    alongS.clear();
    alongT.clear();
    if (it.wrap) seams(r.u, alongS), seams(r.v, alongT);
    if (o.wrap) {
        seams(r.layerX(), r.layerXAlongS ? alongS : alongT);
        seams(r.layerY(), r.layerYAlongS ? alongS : alongT);
    }
    sortedCuts(alongS);
    sortedCuts(alongT);
    const Vec3 c0 = it.corners[0], es = it.corners[1] - c0, et = it.corners[3] - c0;
    for (size_t j = 0; j + 1 < alongT.size(); ++j)
        for (size_t i = 0; i + 1 < alongS.size(); ++i) {
            float s0 = alongS[i], s1 = alongS[i + 1], t0 = alongT[j], t1 = alongT[j + 1];
            float sm = (s0 + s1) * 0.5f, tm = (t0 + t1) * 0.5f;
            // Which copy the piece lies in: its middle's, so that its edges land on 0 and 1 exactly.
            float ku = it.wrap ? std::floor(r.u.at(sm)) : 0, kv = it.wrap ? std::floor(r.v.at(tm)) : 0;
            Vec2 mid = layerAt(r, sm, tm);
            float kx = o.wrap ? std::floor(mid.x) : 0, ky = o.wrap ? std::floor(mid.y) : 0;
            GroundPiece p;
            const float ss[4] = {s0, s1, s1, s0}, ts[4] = {t0, t0, t1, t1};
            for (int k = 0; k < 4; ++k) {
                p.corners[k] = c0 + es * ss[k] + et * ts[k];
                p.uv[k * 2] = r.u.at(ss[k]) - ku;
                p.uv[k * 2 + 1] = r.v.at(ts[k]) - kv;
                Vec2 l = layerAt(r, ss[k], ts[k]);
                p.layerUv[k * 2] = l.x - kx;
                p.layerUv[k * 2 + 1] = l.y - ky;
            }
            out.push_back(p);
        }
}

}  // namespace engine
