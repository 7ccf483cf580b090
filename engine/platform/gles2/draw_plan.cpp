#include "engine/platform/gles2/draw_plan.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene/camera_math.h"
#include "engine/core/scene/world.h"
#include "engine/platform/gles2/seam_cut.h"

namespace engine {

namespace {

// Column-major matrix taking a world point through an orthographic camera to clip space.
void cameraMatrix(const SceneObject& cam, Vec2 half, float m[16]) {
    Vec3 c = cam.position(), r = cam.right(), u = cam.up();
    std::fill(m, m + 16, 0.0f);
    m[0] = r.x / half.x;
    m[4] = r.y / half.x;
    m[8] = r.z / half.x;
    m[12] = -dot(r, c) / half.x;
    m[1] = u.x / half.y;
    m[5] = u.y / half.y;
    m[9] = u.z / half.y;
    m[13] = -dot(u, c) / half.y;
    m[15] = 1;
}

using Box = ViewBox;

struct View {
    Vec3 eye, right, up, forward;
    Box box;
    Vec2 local(const Vec3& p) const { return {dot(p - eye, right), dot(p - eye, up)}; }
    Vec3 world(float x, float y) const { return eye + right * x + up * y + forward; }
};

Box bounds(const View& v, const Vec3* corners, int n) {
    Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (int i = 0; i < n; ++i) {
        Vec2 p = v.local(corners[i]);
        b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    }
    return b;
}

// Whether a quad's edges run along the camera's axes, so that its bounds are the quad itself.
bool alongAxes(const View& v, const Vec3 c[4]) {
    auto straight = [&](const Vec3& edge) {
        float x = std::fabs(dot(edge, v.right)), y = std::fabs(dot(edge, v.up)), len = edge.length();
        return len == 0 || x <= 1e-4f * len || y <= 1e-4f * len;
    };
    return straight(c[1] - c[0]) && straight(c[3] - c[0]);
}

// More than any glyph of the game's fonts needs, so a label is never culled while a letter shows.
Box labelBounds(const View& v, const SceneObject& o) {
    const TextLabel& l = *o.label();
    size_t lines = 1, longest = 0, run = 0;
    for (unsigned char ch : l.text) {
        if (ch == '\n') ++lines, run = 0;
        else if ((ch & 0xC0) != 0x80) longest = std::max(longest, ++run);
    }
    float w = static_cast<float>(longest) * l.size * 1.5f + l.size;
    float h = static_cast<float>(lines) * l.size * std::max(1.0f, l.lineSpacing) + l.size;
    Vec3 p = o.position(), right = o.localToWorldVector({w, 0, 0}), up = o.localToWorldVector({0, h, 0});
    Vec3 c[4] = {p - right - up, p + right - up, p + right + up, p - right + up};
    return bounds(v, c, 4);
}

PlannedItem quadItem(const SceneObject& o, const PictureLookup& lookup) {
    const MeshRenderer& r = *o.renderer();
    const Material& m = r.sharedMaterial();
    PlannedItem it;
    it.kind = PlannedItem::Kind::Quad;
    it.object = &o;
    it.tint = m.color;
    Vec3 p = o.position();
    Vec3 right = o.localToWorldVector({r.size.x * 0.5f, 0, 0});
    Vec3 up = o.localToWorldVector({0, r.size.y * 0.5f, 0});
    Vec3 c[4] = {p - right - up, p + right - up, p + right + up, p - right + up};
    std::copy(c, c + 4, it.corners);
    // A sprite shows its picture whole, tinted; a mesh maps its material's offset and scale.
    Vec2 scale = r.sprite ? Vec2{1, 1} : m.scale;
    Vec2 offset = r.sprite ? Vec2{0, 0} : m.offset;
    float u0 = offset.x, v0 = offset.y, u1 = offset.x + scale.x, v1 = offset.y + scale.y;
    it.look = lookup(r.shownTexture(), false);
    if (it.look.slot >= 0) {
        // A quad inside one copy of a repeating picture (a sprite sheet's frame) is moved into the first
        // copy and needs no wrapping, which keeps mipmapping smooth at its edges.
        float su = std::floor(std::min(u0, u1)), sv = std::floor(std::min(v0, v1));
        bool oneCopy = std::max(u0, u1) - su <= 1 && std::max(v0, v1) - sv <= 1;
        if (it.look.place.repeat && oneCopy) u0 -= su, u1 -= su, v0 -= sv, v1 -= sv;
        bool inside = std::min(u0, u1) >= 0 && std::min(v0, v1) >= 0 && std::max(u0, u1) <= 1 && std::max(v0, v1) <= 1;
        it.wrap = !inside && it.look.place.repeat && !it.look.place.mipmapped;
        // Anything else past the picture's edge (clamped, or wrapped on a mipmapped page, where the
        // jump at each seam would pick the smallest level) is drawn from a texture of its own.
        if (!inside && !it.wrap) it.look = lookup(r.shownTexture(), true);
    }
    float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    std::copy(uv, uv + 8, it.uv);
    it.blend = !(it.look.opaque && m.color.a >= 1.0f);
    return it;
}

// Below this many texels per pixel, the largest level is the nearest (1.414 less a margin for how GL works
// the level out).
constexpr float kLargestLevelUpTo = 1.35f;

// Whether a quad shows its picture small enough that GL reads a smaller mip level: the texels one screen pixel
// spans along the steeper screen axis, as GL picks a level; the nearest level is the largest up to the square
// root of two of them (level of detail one half), and a margin below that. Elsewhere the largest level alone
// is read, so a page sampled without its mipmaps draws the same pixels for less.
bool shrunk(const View& v, Vec2 pixelsPerUnit, const PlannedItem& it) {
    if (it.look.slot < 0 || !it.look.place.mipmapped) return false;
    Vec2 a = v.local(it.corners[0]), b = v.local(it.corners[1]), d = v.local(it.corners[3]);
    float e1x = (b.x - a.x) * pixelsPerUnit.x, e1y = (b.y - a.y) * pixelsPerUnit.y;
    float e2x = (d.x - a.x) * pixelsPerUnit.x, e2y = (d.y - a.y) * pixelsPerUnit.y;
    float det = e1x * e2y - e1y * e2x;
    if (!(std::fabs(det) > 1e-6f)) return true;  // seen edge on: no telling, so the mipmaps stay
    float tu = std::fabs(it.uv[2] - it.uv[0]) * it.look.texels.x / det;
    float tv = std::fabs(it.uv[7] - it.uv[1]) * it.look.texels.y / det;
    float acrossX = std::hypot(e2y * tu, e1y * tv), acrossY = std::hypot(e2x * tu, e1x * tv);
    return !(std::max(acrossX, acrossY) < kLargestLevelUpTo);
}

// `a` less `b`: up to four boxes.
void subtract(const Box& a, const Box& b, std::vector<Box>& out) {
    if (!a.overlaps(b)) return out.push_back(a);
    if (b.y0 > a.y0) out.push_back({a.x0, a.y0, a.x1, b.y0});
    if (b.y1 < a.y1) out.push_back({a.x0, b.y1, a.x1, a.y1});
    float y0 = std::max(a.y0, b.y0), y1 = std::min(a.y1, b.y1);
    if (b.x0 > a.x0) out.push_back({a.x0, y0, b.x0, y1});
    if (b.x1 < a.x1) out.push_back({b.x1, y0, a.x1, y1});
}

// The ground is the opaque run at the back; the layer is the first blended quad after it. Folding is
// exact only when every pixel under the layer is the ground's or the background's, which the checks
// below make sure of.
void fold(const View& v, const Box& view, CameraPlan& plan, std::vector<Box>& uncovered, std::vector<Box>& next,
          std::vector<PlannedItem>& ground) {
    auto& items = plan.items;
    size_t n = 0;
    while (n < items.size() && items[n].kind == PlannedItem::Kind::Quad && !items[n].blend && items[n].look.slot >= 0)
        ++n;
    // Pictures between the ground and the layer (a sunken leaf's ripple) take the layer over them in
    // their own draw; the first quad over the whole view is the layer.
    size_t at = n;
    auto wholeView = [&](const PlannedItem& it) {
        return it.kind == PlannedItem::Kind::Quad && it.look.slot >= 0 && it.blend && alongAxes(v, it.corners) &&
               bounds(v, it.corners, 4).covers(view);
    };
    while (at < items.size() && items[at].kind == PlannedItem::Kind::Quad && items[at].look.slot >= 0 &&
           !wholeView(items[at]))
        ++at;
    if (at == items.size() || !wholeView(items[at])) return;
    const PlannedItem& layer = items[at];
    uncovered.assign(1, view);
    for (size_t i = 0; i < n; ++i) {
        if (!alongAxes(v, items[i].corners)) return;
        next.clear();
        for (const Box& b : uncovered) subtract(b, bounds(v, items[i].corners, 4), next);
        uncovered.swap(next);
    }
    // What an earlier camera left under a camera that does not clear is unknown here: the ground must
    // cover all of the view.
    auto bare = [](const Box& b) { return b.x1 > b.x0 && b.y1 > b.y0; };
    if (!plan.clear && std::any_of(uncovered.begin(), uncovered.end(), bare)) return;
    Overlay o;
    o.look = layer.look;
    o.tint = layer.tint;
    o.origin = layer.corners[0];
    o.right = layer.corners[1] - layer.corners[0];
    o.up = layer.corners[3] - layer.corners[0];
    o.uv0 = {layer.uv[0], layer.uv[1]};
    o.uvSize = {layer.uv[2] - layer.uv[0], layer.uv[7] - layer.uv[1]};
    o.wrap = layer.wrap;
    o.shrunk = layer.shrunk;
    // The ground is cut where its pictures repeat; a picture repeated past counting stays a pass of its own.
    if (!foldable(layer, o) ||
        !std::all_of(items.begin(), items.begin() + long(n), [&](const PlannedItem& it) { return foldable(it, o); }))
        return;
    plan.overlay = o;
    plan.folded = true;
    ground.clear();
    for (const Box& b : uncovered) {
        if (!bare(b)) continue;
        PlannedItem f;
        f.kind = PlannedItem::Kind::Filler;
        f.blend = false;
        f.tint = plan.background;
        Vec3 c[4] = {v.world(b.x0, b.y0), v.world(b.x1, b.y0), v.world(b.x1, b.y1), v.world(b.x0, b.y1)};
        std::copy(c, c + 4, f.corners);
        ground.push_back(f);
    }
    for (size_t i = 0; i < at; ++i) {
        items[i].kind = i < n ? PlannedItem::Kind::Ground : PlannedItem::Kind::Under;
        ground.push_back(items[i]);
    }
    ground.insert(ground.end(), items.begin() + long(at) + 1, items.end());
    items.swap(ground);
}

// Smaller than this many pixels either way, a solid part is not worth cutting the ground around.
constexpr float kLeastHolePixels = 12;

// The same quad over a part of it: (s, t) from its bottom-left corner along its two edges, in [0, 1]. Its
// corners, and those of any other part sharing an edge, come from the same sums, so parts meet exactly.
PlannedItem partOf(const PlannedItem& it, float s0, float t0, float s1, float t1) {
    PlannedItem part = it;
    const float st[4][2] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}};
    for (int k = 0; k < 4; ++k) {
        float s = st[k][0], t = st[k][1];
        float w[4] = {(1 - s) * (1 - t), s * (1 - t), s * t, (1 - s) * t};
        part.corners[k] = it.corners[0] * w[0] + it.corners[1] * w[1] + it.corners[2] * w[2] + it.corners[3] * w[3];
        for (int c = 0; c < 2; ++c)
            part.uv[k * 2 + c] = it.uv[c] * w[0] + it.uv[2 + c] * w[1] + it.uv[4 + c] * w[2] + it.uv[6 + c] * w[3];
    }
    return part;
}

// A quad's cover parts as parts of the quad: each part's rectangle of the picture, inside what the quad shows
// of it, as a share of the quad's two edges.
void coverParts(const PlannedItem& it, std::vector<PlannedItem>& out) {
    float u0 = it.uv[0], u1 = it.uv[2], v0 = it.uv[1], v1 = it.uv[7];
    for (const CoverPart& p : it.look.cover->parts) {
        float a0 = std::max(p.u0, std::min(u0, u1)), a1 = std::min(p.u1, std::max(u0, u1));
        float b0 = std::max(p.v0, std::min(v0, v1)), b1 = std::min(p.v1, std::max(v0, v1));
        if (!(a1 > a0 && b1 > b0)) continue;
        float s0 = (a0 - u0) / (u1 - u0), s1 = (a1 - u0) / (u1 - u0);
        float t0 = (b0 - v0) / (v1 - v0), t1 = (b1 - v0) / (v1 - v0);
        out.push_back(partOf(it, std::min(s0, s1), std::min(t0, t1), std::max(s0, s1), std::max(t0, t1)));
        out.back().solid = p.solid && it.tint.a >= 1;
    }
}

// A quad along the camera's axes less the holes, as parts of it; false (and nothing added) when no hole
// reaches it.
bool cutAround(const View& v, const PlannedItem& it, const std::vector<Box>& holes, std::vector<Box>& boxes,
               std::vector<Box>& next, std::vector<PlannedItem>& out) {
    Box whole = bounds(v, it.corners, 4);
    boxes.assign(1, whole);
    bool cut = false;
    for (const Box& h : holes) {
        if (!h.overlaps(whole)) continue;
        cut = true;
        next.clear();
        for (const Box& b : boxes) subtract(b, h, next);
        boxes.swap(next);
    }
    if (!cut) return false;
    // Where a box corner lies along the quad's two edges: solved from its corners, so a quad turned a quarter
    // turn or mirrored works too.
    Vec2 o = v.local(it.corners[0]), c1 = v.local(it.corners[1]), c3 = v.local(it.corners[3]);
    Vec2 e1{c1.x - o.x, c1.y - o.y}, e2{c3.x - o.x, c3.y - o.y};
    float det = e1.x * e2.y - e1.y * e2.x;
    if (!(std::fabs(det) > 0)) return false;
    auto st = [&](float x, float y, float& s, float& t) {
        Vec2 d{x - o.x, y - o.y};
        s = (d.x * e2.y - d.y * e2.x) / det;
        t = (e1.x * d.y - e1.y * d.x) / det;
    };
    for (const Box& b : boxes) {
        if (!(b.x1 > b.x0 && b.y1 > b.y0)) continue;
        float s0, t0, s1, t1;
        st(b.x0, b.y0, s0, t0);
        st(b.x1, b.y1, s1, t1);
        out.push_back(partOf(it, std::min(s0, s1), std::min(t0, t1), std::max(s0, s1), std::max(t0, t1)));
    }
    return true;
}

// Pictures whose cover is known are drawn only where they show; the opaque ground at the back of the view
// (the folded ground and its fillers, or the opaque pictures there) is left out under their solid parts.
void useCovers(const View& v, Vec2 pixelsPerUnit, CameraPlan& plan, std::vector<PlannedItem>& scratch,
               std::vector<Box>& holes, std::vector<Box>& boxes, std::vector<Box>& next) {
    auto& items = plan.items;
    auto back = [&](const PlannedItem& it) {
        bool ground = it.kind == PlannedItem::Kind::Ground || it.kind == PlannedItem::Kind::Filler;
        // A repeating picture wrapped in the shader reads its nearest texel from a sharp copy, where a part's
        // page coordinates a rounding off the whole quad's can pick the texel beside: it stays whole.
        bool opaqueQuad = it.kind == PlannedItem::Kind::Quad && !it.blend && it.look.slot >= 0 && !it.wrap;
        return (ground || (!plan.folded && opaqueQuad)) && alongAxes(v, it.corners);
    };
    size_t n = 0;
    while (n < items.size() && back(items[n])) ++n;
    scratch.clear();
    holes.clear();
    float insetX = 1 / pixelsPerUnit.x, insetY = 1 / pixelsPerUnit.y;
    for (size_t i = 0; i < items.size(); ++i) {
        const PlannedItem& it = items[i];
        bool split = i >= n && it.kind == PlannedItem::Kind::Quad && it.look.cover && !it.wrap && !it.shrunk;
        if (!split) {
            scratch.push_back(it);
            continue;
        }
        size_t first = scratch.size();
        coverParts(it, scratch);
        for (size_t k = first; k < scratch.size(); ++k) {
            if (!scratch[k].solid || !alongAxes(v, scratch[k].corners)) continue;
            // A pixel inside its edges, so that the ground and the part never leave a pixel between them.
            Box b = bounds(v, scratch[k].corners, 4);
            b = {b.x0 + insetX, b.y0 + insetY, b.x1 - insetX, b.y1 - insetY};
            if ((b.x1 - b.x0) * pixelsPerUnit.x >= kLeastHolePixels &&
                (b.y1 - b.y0) * pixelsPerUnit.y >= kLeastHolePixels)
                holes.push_back(b);
        }
    }
    items.swap(scratch);
    if (holes.empty() || n == 0) return;
    scratch.clear();
    for (size_t i = 0; i < items.size(); ++i)
        if (i >= n || !cutAround(v, items[i], holes, boxes, next, scratch)) scratch.push_back(items[i]);
    items.swap(scratch);
}

}  // namespace

Vec2 Overlay::uvAt(const Vec3& p) const {
    float a = dot(p - origin, right) / dot(right, right);
    float b = dot(p - origin, up) / dot(up, up);
    return {uv0.x + a * uvSize.x, uv0.y + b * uvSize.y};
}

std::span<const CameraPlan> DrawPlanner::plan(const World& world, int w, int h, const PictureLookup& lookup) {
    world.camerasInDrawOrder(cameras_);
    ScreenSize screen{w, h};
    size_t used = 0;
    for (const SceneObject* camObject : cameras_) {
        const Camera& cam = *camObject->camera();
        if (plans_.size() <= used) plans_.emplace_back();
        CameraPlan& plan = plans_[used];
        plan.items.clear();
        plan.folded = false;
        plan.camera = camObject;
        plan.vx = static_cast<int>(std::lround(cam.viewport.x * w));
        plan.vy = static_cast<int>(std::lround(cam.viewport.y * h));
        plan.vw = static_cast<int>(std::lround(cam.viewport.w * w));
        plan.vh = static_cast<int>(std::lround(cam.viewport.h * h));
        if (plan.vw <= 0 || plan.vh <= 0) continue;
        ++used;
        plan.clear = cam.clearColor;
        plan.background = cam.background;
        Vec2 half = viewHalfExtents(*camObject, screen);
        cameraMatrix(*camObject, half, plan.matrix);
        plan.pixelsPerUnit = static_cast<float>(plan.vh) / (2.0f * cam.size);
        View v{camObject->position(), camObject->right(), camObject->up(), camObject->forward(), {}};
        Box view{-half.x, -half.y, half.x, half.y};
        v.box = view;
        Vec2 pixelsPerUnit{static_cast<float>(plan.vw) / (2 * half.x), static_cast<float>(plan.vh) / (2 * half.y)};

        auto& sorted = sorted_;
        sorted.clear();
        uint32_t sequence = 0;
        for (const auto& ptr : world.objects()) {
            const SceneObject& o = *ptr;
            ++sequence;
            bool quad = o.renderer() && o.renderer()->enabled;
            bool label = o.label() && !o.label()->text.empty();
            if ((!quad && !label) || !cam.sees(o.layer) || !o.activeInHierarchy()) continue;
            float depth = dot(o.position() - v.eye, v.forward);
            if (depth < 0) continue;  // behind the camera
            if (quad) {
                PlannedItem it = quadItem(o, lookup);
                it.shrunk = shrunk(v, pixelsPerUnit, it);
                if (bounds(v, it.corners, 4).overlaps(view))
                    sorted.push_back({depth, o.renderer()->order, sequence, std::move(it)});
            }
            if (label && labelBounds(v, o).overlaps(view)) {
                PlannedItem it;
                it.kind = PlannedItem::Kind::Label;
                it.object = &o;
                sorted.push_back({depth, o.label()->order, sequence, it});
            }
        }
        // Far first; equal depths by order, then by creation.
        std::sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
            if (a.depth != b.depth) return a.depth > b.depth;
            if (a.order != b.order) return a.order < b.order;
            if (a.sequence != b.sequence) return a.sequence < b.sequence;
            return a.item.kind != PlannedItem::Kind::Label && b.item.kind == PlannedItem::Kind::Label;
        });
        for (Sorted& s : sorted) plan.items.push_back(s.item);
        fold(v, view, plan, uncovered_, next_, ground_);
        useCovers(v, pixelsPerUnit, plan, ground_, holes_, uncovered_, next_);
    }
    return {plans_.data(), dropHidden(used)};
}

size_t DrawPlanner::dropHidden(size_t used) {
    // A camera that clears, or whose opaque ground covers all of its view, paints every pixel of its
    // viewport: whatever an earlier camera drew inside it never shows (the title's pond under the menu).
    auto inside = [](const CameraPlan& a, const CameraPlan& b) {
        return a.vx >= b.vx && a.vy >= b.vy && a.vx + a.vw <= b.vx + b.vw && a.vy + a.vh <= b.vy + b.vh;
    };
    size_t kept = used;
    for (size_t i = used; i-- > 0;) {
        bool hidden = false;
        for (size_t later = i + 1; later < kept && !hidden; ++later)
            hidden = (plans_[later].clear || plans_[later].folded) && inside(plans_[i], plans_[later]);
        if (hidden) {
            // Moved past the kept ones, order kept; its buffers stay for reuse.
            std::rotate(plans_.begin() + long(i), plans_.begin() + long(i) + 1, plans_.begin() + long(kept));
            --kept;
        }
    }
    return kept;
}

PictureLook pageLook(const PictureBook& book, const PagePicture& picture, int slot) {
    const PageFile& page = book.pages()[static_cast<size_t>(picture.page)];
    return {slot,
            picture,
            picture.opaque,
            {picture.du * static_cast<float>(page.width), picture.dv * static_cast<float>(page.height)}};
}

BatchKey batchKey(const PlannedItem& item, const CameraPlan& cam) {
    BatchKey k;
    k.blend = item.blend;
    switch (item.kind) {
        case PlannedItem::Kind::Label: k.program = BatchKey::Program::Text; break;
        case PlannedItem::Kind::Under:
        case PlannedItem::Kind::Ground:
        case PlannedItem::Kind::Filler:
            k.program = item.kind == PlannedItem::Kind::Under ? BatchKey::Program::Under : BatchKey::Program::Ground;
            k.slot = item.kind == PlannedItem::Kind::Filler ? -1 : item.look.slot;
            k.layerSlot = cam.overlay.look.slot;
            break;
        case PlannedItem::Kind::Quad:
            k.slot = item.look.slot;
            if (k.slot < 0) k.loose = item.object->renderer()->shownTexture();
            break;
    }
    return k;
}

int countDraws(std::span<const CameraPlan> plan) {
    int draws = 0;
    for (const CameraPlan& cam : plan) {
        bool open = false;
        BatchKey last;
        for (const PlannedItem& it : cam.items) {
            BatchKey k = batchKey(it, cam);
            if (!open || !(k == last)) ++draws;
            open = true;
            last = k;
        }
    }
    return draws;
}

void CountingRenderer::draw(const World& world, int w, int h) {
    int scene = world.engine().sceneIndex();
    if (scene != scene_) {
        scene_ = scene;
        pages_ = book_.scenePages(scene);
    }
    auto lookup = [this](const std::string& name, bool ownTexture) {
        PictureLook look;
        if (const PagePicture* p = ownTexture ? nullptr : book_.find(scene_, name)) {
            auto at = std::find(pages_.begin(), pages_.end(), p->page) - pages_.begin();
            if (at < kPageSlots) look = pageLook(book_, *p, static_cast<int>(at));
            if (look.slot >= 0 && size_t(scene_) < covers_.size())
                if (auto c = covers_[size_t(scene_)].find(name); c != covers_[size_t(scene_)].end())
                    look.cover = &c->second;
        }
        return look;
    };
    plan_ = planner_.plan(world, w, h, lookup);
    last_ = countDraws(plan_);
}

}  // namespace engine
