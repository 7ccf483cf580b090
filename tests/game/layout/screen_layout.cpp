/*
 * Turns a running scene into screen boxes and judges them. measure finds the camera that shows
 * each object, projects the object's corners to pixels and collects controls, pictures and text
 * lines in a Screen; the lines come in a second pass because they are compared with the finished
 * list of pictures. faults then reads nothing but that Screen and writes one sentence per problem,
 * so an empty list means that no check failed. Boxes are in pixels with y growing upwards.
 */
#include "layout/screen_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "engine/core/scene/camera_math.h"
#include "engine/core/scene/scene_object.h"

namespace layout {
namespace {

constexpr float kSlack = 1.0f;         // a pixel of rounding
constexpr float kSmallestText = 8.0f;  // phone units: the smallest line a player reads at arm's length

std::string str(const Box& b) {
    auto r = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    return "[" + r(b.x0) + ".." + r(b.x1) + " x " + r(b.y0) + ".." + r(b.y1) + "]";
}

// The object is borrowed from the world, so a Cam is good only while the scene stays loaded.
struct Cam {
    const engine::SceneObject* object;
    Box view;
};

std::vector<Cam> cameras(engine::World& world, engine::ScreenSize size) {
    std::vector<Cam> out;
    std::vector<const engine::SceneObject*> drawing;
    world.camerasInDrawOrder(drawing);
    // The camera drawn on top first, as presses are routed.
    for (auto it = drawing.rbegin(); it != drawing.rend(); ++it) {
        const engine::SceneObject* o = *it;
        const engine::Rect& v = o->camera()->viewport;
        float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
        // A viewport may reach past the screen, so it is cut to it: x -0.1 and width 1.2 on a
        // screen 360 wide give 0..360, not -36..396.
        Box view{std::max(0.0f, v.x * w), std::max(0.0f, v.y * h), std::min(w, (v.x + v.w) * w),
                 std::min(h, (v.y + v.h) * h)};
        out.push_back({o, view});
    }
    return out;
}

bool sees(const Cam& c, const engine::SceneObject& o) { return c.object->camera()->sees(o.layer); }

// Screen box of local points of o through a camera.
Box project(const Cam& c, const engine::SceneObject& o, engine::ScreenSize size,
            const std::vector<engine::Vec3>& local) {
    // Starting inside out lets the first point set all four sides.
    float inf = std::numeric_limits<float>::infinity();
    Box b{inf, inf, -inf, -inf};
    for (const engine::Vec3& p : local) {
        engine::Vec3 s = engine::worldToScreen(*c.object, o.localToWorldPoint(p), size);
        b.x0 = std::min(b.x0, s.x), b.y0 = std::min(b.y0, s.y);
        b.x1 = std::max(b.x1, s.x), b.y1 = std::max(b.y1, s.y);
    }
    return b;
}

// Distance along the camera's viewing direction, not straight to the object. Bigger is farther
// away, and below zero is behind the camera.
float depthFrom(const Cam& c, const engine::SceneObject& o) {
    return engine::dot(o.position() - c.object->position(), c.object->forward());
}

// The camera that shows the box: the first (highest) whose view it reaches.
const Cam* showing(const std::vector<Cam>& cams, const engine::SceneObject& o, engine::ScreenSize size,
                   const std::vector<engine::Vec3>& local, Box& box) {
    // box is written only when a camera is found. The result points into cams, so that vector must
    // not change while the pointer is in use.
    for (const Cam& c : cams) {
        if (!sees(c, o) || depthFrom(c, o) < 0) continue;
        Box b = project(c, o, size, local);
        if (b.overlaps(c.view, 0)) {
            box = b;
            return &c;
        }
    }
    return nullptr;
}

// Corners of a picture centred on its object's origin, in local units.
std::vector<engine::Vec3> quadCorners(engine::Vec2 size) {
    float x = size.x * 0.5f, y = size.y * 0.5f;
    return {{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}};
}

// A camera drawn later that clears its view hides everything earlier cameras drew there.
bool clearedOver(const std::vector<Cam>& cams, const Cam& under, float x, float y) {
    // Only cameras of strictly greater depth count, so a camera never hides its own objects here.
    for (const Cam& c : cams)
        if (c.object->camera()->depth > under.object->camera()->depth && c.object->camera()->clearColor &&
            c.view.contains(x, y))
            return true;
    return false;
}

}  // namespace

// The part of the control inside its camera's view. measure keeps only controls whose box reaches
// that view, so the cut is not empty.
Box Control::pressable() const {
    return {std::max(box.x0, view.x0), std::max(box.y0, view.y0), std::min(box.x1, view.x1), std::min(box.y1, view.y1)};
}

// True when the boxes share more than slack along both axes. With slack 1, 0..10 and 9..20 do not
// overlap; with slack 0, boxes that merely touch do not either.
bool Box::overlaps(const Box& o, float slack) const {
    return x0 + slack < o.x1 && o.x0 + slack < x1 && y0 + slack < o.y1 && o.y0 + slack < y1;
}

// Each side may stick out by up to slack, so rounding alone does not fail a box.
bool Box::inside(const Box& o, float slack) const {
    return x0 >= o.x0 - slack && x1 <= o.x1 + slack && y0 >= o.y0 - slack && y1 <= o.y1 + slack;
}

// The gap grows with the screen's density: at density 2 it is 32 pixels.
float bannerGap(engine::ScreenSize size) { return 16.0f * engine::HouseAds::density(size.width, size.height); }

// Call it once the scene has reached the frame of interest; it reads positions as they are and
// steps nothing.
Screen measure(headless::Run& run, engine::StbText& font, const engine::HouseAds& ads) {
    Screen s;
    s.size = run.engine().screen();
    std::vector<Cam> cams = cameras(run.world(), s.size);
    engine::Rect banner;
    // Without a placed banner s.banner stays empty, and faults skips its banner checks.
    if (ads.placement("defaultBanner", s.size.width, s.size.height, banner))
        s.banner = Box{banner.x, banner.y, banner.x + banner.w, banner.y + banner.h};

    struct Drawn {
        const engine::SceneObject* object;
        const Cam* cam;
        Box box;
        float depth;
        int order;
    };
    // Filled completely in the first pass and left alone after it, because the text pass keeps
    // pointers to its elements and tells pictures apart by address.
    std::vector<Drawn> pictures;
    struct Pressable {
        const engine::SceneObject* object;
        const Cam* cam;
        Box box;
    };
    std::vector<Pressable> pressables;
    for (const auto& o : run.world().objects()) {
        if (!o->activeInHierarchy() || o->isTemplate()) continue;
        // A collider with no behaviour is a backdrop that swallows stray taps, not a control.
        if (const engine::Collider* c = o->collider(); c && c->enabled && !c->trigger && !o->behaviours().empty()) {
            engine::Vec3 h = c->size * 0.5f, m = c->center;
            std::vector<engine::Vec3> corners;
            // The three low bits of i choose the side on x, y and z: i = 5 gives +x, -y, +z. All
            // eight corners are needed because a turned box can show any of them at its edge.
            for (int i = 0; i < 8; ++i)
                corners.push_back({m.x + (i & 1 ? h.x : -h.x), m.y + (i & 2 ? h.y : -h.y), m.z + (i & 4 ? h.z : -h.z)});
            Box box;
            const Cam* cam = showing(cams, *o, s.size, corners, box);
            if (!cam) continue;
            engine::Vec2 middle{(box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f};
            // A control whose middle a later camera clears is not seen. It is reported as hidden
            // only if a press there would still pick it; otherwise it is dropped.
            if (!clearedOver(cams, *cam, middle.x, middle.y)) {
                s.controls.push_back({o->name(), box, cam->view});
                pressables.push_back({o.get(), cam, box});
            } else if (run.world().pick(middle) == o.get()) s.hiddenControls.push_back(o->name());
        }
        if (const engine::MeshRenderer* r = o->renderer(); r && r->enabled && !r->shownTexture().empty()) {
            Box box;
            if (const Cam* cam = showing(cams, *o, s.size, quadCorners(r->size), box))
                pictures.push_back({o.get(), cam, box, depthFrom(*cam, *o), r->order});
        }
    }
    // True when one object is an ancestor of the other, or when b is a sibling of a or of one of
    // a's ancestors. The order of arguments matters: a being a sibling of b's parent does not
    // count.
    auto family = [](const engine::SceneObject* a, const engine::SceneObject* b) {
        for (const engine::SceneObject* up = a; up; up = up->parent())
            if (up == b || up == b->parent()) return true;
        for (const engine::SceneObject* up = b; up; up = up->parent())
            if (up == a) return true;
        return false;
    };
    for (const Drawn& p : pictures) {
        // Only the part inside the camera's view can be seen or cover something.
        Box cut{std::max(p.box.x0, p.cam->view.x0), std::max(p.box.y0, p.cam->view.y0),
                std::min(p.box.x1, p.cam->view.x1), std::min(p.box.y1, p.cam->view.y1)};
        // The third field marks a backdrop: a picture that reaches from the bottom of the screen
        // to its top, within a pixel.
        Picture shown{p.object->name(),
                      cut,
                      cut.y0 <= kSlack && cut.y1 >= static_cast<float>(s.size.height) - kSlack,
                      {}};
        // A picture drawn nearer than a control, over a good part of it, hides it from the finger's eye.
        for (const Pressable& c : pressables) {
            // Depths compare only within one camera, and the 0.01 margin keeps a picture in the
            // control's own plane from counting as nearer.
            bool nearer = p.cam == c.cam && depthFrom(*p.cam, *p.object) < depthFrom(*c.cam, *c.object) - 0.01f;
            Box over{std::max(cut.x0, c.box.x0), std::max(cut.y0, c.box.y0), std::min(cut.x1, c.box.x1),
                     std::min(cut.y1, c.box.y1)};
            // The overlap must exceed a quarter of the control's whole box: for a control of 100
            // by 40 pixels, more than 1000. Pictures of the control's own family are meant to lie
            // on it.
            if (nearer && !family(p.object, c.object) && over.x1 > over.x0 && over.y1 > over.y0 &&
                over.area() > 0.25f * c.box.area())
                shown.covering.push_back(c.object->name());
        }
        s.pictures.push_back(std::move(shown));
    }
    for (const auto& o : run.world().objects()) {
        const engine::TextLabel* l = o->label();
        if (!l || l->text.empty() || !o->activeInHierarchy() || o->isTemplate()) continue;
        // Line boxes in label units, as the text layout places them.
        std::vector<std::pair<std::string, std::vector<engine::Vec3>>> lineBoxes;
        size_t count = static_cast<size_t>(std::count(l->text.begin(), l->text.end(), '\n')) + 1;
        float step = l->size * l->lineSpacing;
        // Centres the block on the label's origin unless it hangs from its top. Size 10 with
        // spacing 1.2 and three lines gives step 12 and top 17, so the lines lie at 17..7, 5..-5
        // and -7..-17.
        float top = l->anchorTop ? 0 : (l->size + step * static_cast<float>(count - 1)) * 0.5f;
        size_t start = 0;
        for (size_t li = 0; li < count; ++li) {
            size_t nl = l->text.find('\n', start);
            std::string line = l->text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            // After the last line nl is npos and this wraps to 0, but the loop ends before start
            // is read again.
            start = nl + 1;
            // A blank line gives no box, yet li still counts it, so the lines below keep their
            // places.
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            float width = font.measure(line, l->size, l->bold);
            // The origin is the line's left end, right end or middle: a width of 30 starts at 0,
            // -30 or -15.
            float left = l->align == engine::TextAlign::Left    ? 0
                         : l->align == engine::TextAlign::Right ? -width
                                                                : -width * 0.5f;
            float y1 = top - step * static_cast<float>(li), y0 = y1 - l->size;
            lineBoxes.push_back({line, {{left, y0, 0}, {left + width, y0, 0}, {left + width, y1, 0}, {left, y1, 0}}});
        }
        // Lines are judged one by one, so a fault names the line that causes it.
        for (const auto& [text, corners] : lineBoxes) {
            Box box;
            const Cam* cam = showing(cams, *o, s.size, corners, box);
            if (!cam) continue;
            TextLine t{o->name(), text, box, cam->view, cam->object->name(), {}, {}, {}};
            float mx = (box.x0 + box.x1) * 0.5f, my = (box.y0 + box.y1) * 0.5f;
            float depth = depthFrom(*cam, *o);
            // The panel: the nearest picture up the label's family (an ancestor or an ancestor's child)
            // that is drawn under the text and holds its middle.
            const Drawn* best = nullptr;
            // Starts at the label itself and stops at the first level that yields a picture; among
            // several there the smallest wins, being the tightest frame around the text.
            for (const engine::SceneObject* up = o.get(); up && !best; up = up->parent()) {
                for (const Drawn& p : pictures) {
                    bool family = p.object == up || p.object->parent() == up;
                    // Under the text means farther away, or equally far with a draw order no
                    // higher than the label's.
                    bool under = p.depth > depth || (p.depth == depth && p.order <= l->order);
                    if (!family || p.cam != cam || !under || !p.box.contains(mx, my)) continue;
                    if (!best || p.box.area() < best->box.area()) best = &p;
                }
            }
            // An empty panel name means the line sits on no panel; panelBox has a meaning only
            // with a name.
            if (best) t.panel = best->object->name(), t.panelBox = best->box;
            // Another panel drawn under it whose edge it runs over: a caption half on a panel not its own.
            // What an opaque picture drawn later hides there (its own panel, say) does not count.
            auto order = [](const Drawn& a) { return std::tuple{a.cam->object->camera()->depth, -a.depth, a.order}; };
            // Goes by the material's alpha alone; a tint below 1 lets what lies behind show
            // through.
            auto opaque = [](const Drawn& a) { return a.object->renderer()->sharedMaterial().color.a >= 1.0f; };
            // Compared from left to right, and the greater tuple is drawn later. Distance is
            // negated so that nearer counts as later: in one camera, text at 9 comes after a
            // picture at 10 because -9 > -10.
            std::tuple lineOrder{cam->object->camera()->depth, -depth, l->order};
            // True when an opaque picture drawn after p, but not after the text, holds the whole
            // line: p's edge is then out of sight behind the words.
            auto hiddenAt = [&](const Drawn& p) {
                for (const Drawn& q : pictures)
                    if (&q != &p && opaque(q) && order(q) > order(p) && order(q) <= lineOrder && box.inside(q.box, 0))
                        return true;
                return false;
            };
            for (const Drawn& p : pictures) {
                // Skips the line's own panel, pictures drawn after the text, relatives, hidden
                // ones, and those under four times the line's area. What remains must share more
                // than two pixels with the line without holding it, so its edge runs through the
                // words.
                if (&p == best || order(p) > lineOrder || p.box.area() < 4 * box.area() || family(p.object, o.get()) ||
                    !box.overlaps(p.box, 2 * kSlack) || box.inside(p.box, kSlack) || hiddenAt(p))
                    continue;
                t.crossed.push_back(p.object->name());
            }
            // Words on a panel or a control: small ones are read at arm's length too. (Words that pop in
            // grow while their animation plays.)
            bool popping = false;
            // A collider or a playing animation on any ancestor counts, since the label may be a
            // child of the button or of the object that moves.
            for (const engine::SceneObject* up = o.get(); up; up = up->parent()) {
                t.onControl = t.onControl || (up->collider() && !up->behaviours().empty());
                popping = popping || (up->animation() && !up->animation()->playing().empty());
            }
            t.onControl = t.onControl && !popping;
            // A picture of half the screen or more is treated as background, not a panel: on 360
            // by 640 the limit is 115200 square pixels.
            t.onPanel = !popping && best &&
                        best->box.area() < 0.5f * static_cast<float>(s.size.width) * static_cast<float>(s.size.height);
            // A line under an opaque picture drawn after it, or under a screen that a later camera clears, is
            // out of sight.
            bool covered = clearedOver(cams, *cam, mx, my);
            // The picture must hold the whole line; one that covers it partly leaves it in the
            // list.
            for (const Drawn& p : pictures)
                if (opaque(p) && order(p) > lineOrder && box.inside(p.box, 0)) covered = true;
            if (covered) continue;
            s.lines.push_back(std::move(t));
        }
    }
    // Only the edges of what text sits on, or of a control, count as another panel's.
    std::vector<std::string> panels;
    // Gathered only now because a picture crossed by one line may prove to be the panel of a later
    // one. Matching is by name, so objects sharing a name count together.
    for (const TextLine& t : s.lines)
        if (!t.panel.empty()) panels.push_back(t.panel);
    for (const Control& c : s.controls) panels.push_back(c.name);
    for (TextLine& t : s.lines)
        t.crossed.erase(std::remove_if(t.crossed.begin(), t.crossed.end(),
                                       [&](const std::string& n) {
                                           return std::find(panels.begin(), panels.end(), n) == panels.end();
                                       }),
                        t.crossed.end());
    return s;
}

std::vector<std::string> faults(const Screen& s) {
    std::vector<std::string> out;
    Box screen{0, 0, static_cast<float>(s.size.width), static_cast<float>(s.size.height)};
    float gap = bannerGap(s.size);
    // A phone unit: 1/360 of the short side, or of the game's column in a wider window.
    float unit = std::min({static_cast<float>(s.size.width), static_cast<float>(s.size.height) * 7.2f / 8.76f,
                           static_cast<float>(std::min(s.size.width, s.size.height))}) /
                 360.0f;
    for (size_t i = 0; i < s.controls.size(); ++i) {
        const Control& c = s.controls[i];
        // A drag surface spans its whole view along an axis; there only the view takes presses.
        bool spansX = c.box.x0 <= c.view.x0 && c.box.x1 >= c.view.x1;
        // If the box spans the view on an axis, the view's own edges are used there: a list from
        // -500 to 2000 in a view 0..640 is judged as 0..640.
        bool spansY = c.box.y0 <= c.view.y0 && c.box.y1 >= c.view.y1;
        Box reach{spansX ? c.view.x0 : c.box.x0, spansY ? c.view.y0 : c.box.y0, spansX ? c.view.x1 : c.box.x1,
                  spansY ? c.view.y1 : c.box.y1};
        if (!reach.inside(screen, kSlack) || !reach.inside(c.view, kSlack))
            out.push_back("control " + c.name + " " + str(c.box) + " reaches out of its view " + str(c.view));
        if (s.banner) {
            // The banner grown by the gap on all sides; a control touching the grown box's edge
            // still passes.
            Box near{s.banner->x0 - gap, s.banner->y0 - gap, s.banner->x1 + gap, s.banner->y1 + gap};
            if (c.pressable().overlaps(near, 0))
                out.push_back("control " + c.name + " " + str(c.box) + " is within a finger of the banner " +
                              str(*s.banner));
        }
        // Starting at i + 1 reports each pair once.
        for (size_t k = i + 1; k < s.controls.size(); ++k)
            if (c.pressable().overlaps(s.controls[k].pressable(), kSlack))
                out.push_back("controls " + c.name + " " + str(c.box) + " and " + s.controls[k].name + " " +
                              str(s.controls[k].box) + " overlap");
    }
    // The game's column: the widest backdrop from the screen's bottom to its top.
    std::optional<Box> column;
    // With no backdrop on screen the column stays empty and the column checks below are skipped.
    for (const Picture& p : s.pictures)
        if (p.backdrop && (!column || p.box.x1 - p.box.x0 > column->x1 - column->x0)) column = p.box;
    for (const Picture& p : s.pictures) {
        for (const std::string& c : p.covering)
            out.push_back("picture " + p.name + " " + str(p.box) + " is drawn over control " + c);
        // Two hundredths of the column's width, at least a pixel: 7.2 pixels for a column of 360.
        // A picture is reported only if it passes that on both sides.
        float spill = std::max(kSlack, 0.02f * (column ? column->x1 - column->x0 : 0));
        if (column && !p.backdrop && p.box.x0 < column->x0 - spill && p.box.x1 > column->x1 + spill)
            out.push_back("picture " + p.name + " " + str(p.box) + " spills past the game's column " + str(*column));
    }
    if (column && s.banner && !s.banner->inside(Box{column->x0, 0, column->x1, screen.y1}, kSlack))
        out.push_back("the banner " + str(*s.banner) + " is wider than the game's column " + str(*column));
    for (const std::string& name : s.hiddenControls)
        out.push_back("control " + name + " is hidden under a screen drawn over it but still takes presses");
    // Later lines are compared with this one, so a pair is reported once; lines whose labels share
    // a name are not compared with each other.
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const TextLine& t = s.lines[i];
        std::string what = "text \"" + t.text + "\" of " + t.label + " " + str(t.box);
        // A line that runs off its view is not reported against its panel as well.
        if (!t.box.inside(screen, kSlack) || !t.box.inside(t.view, kSlack)) out.push_back(what + " runs off its view");
        else if (!t.panel.empty() && !t.box.inside(t.panelBox, kSlack))
            out.push_back(what + " is wider than its panel " + t.panel + " " + str(t.panelBox));
        for (const std::string& p : t.crossed) out.push_back(what + " runs over the edge of " + p);
        // On 1080 by 1920 a unit is 3 pixels, so the limit is 24. On 1280 by 720 the column sets
        // it: 720 * 7.2 / 8.76 is about 592, a unit is 1.64 and the limit about 13.
        if ((t.onPanel || t.onControl) && t.box.y1 - t.box.y0 < kSmallestText * unit)
            out.push_back(what + " is too small to read: " + std::to_string(t.box.y1 - t.box.y0) + " pixels high");
        // Lines of two cameras run into one another too: the later camera's is drawn over the other.
        for (size_t k = i + 1; k < s.lines.size(); ++k)
            if (t.label != s.lines[k].label && t.box.overlaps(s.lines[k].box, kSlack))
                out.push_back(what + " runs into \"" + s.lines[k].text + "\" of " + s.lines[k].label);
    }
    return out;
}

}  // namespace layout
