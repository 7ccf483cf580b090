/*
 * Owns the objects and templates of a scene and runs the passes over them: creation and start
 * hooks, pointer hooks, updates, sequences, animations and trigger contacts. The shared pointers
 * in the object and template lists keep objects alive; parents, children, cameras and colliders
 * are linked by raw pointers, so a removal must clean those links too. A behaviour gets onCreate
 * when its object first wakes, onStart in runStarts, and only then updates, pointer hooks and
 * trigger hooks. Hooks may create objects in the middle of a pass, so those walks go by index, and
 * destroy only queues an object until endOfFrame.
 */
#include "engine/core/scene/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene/camera_math.h"
#include "engine/core/sequence/pool_allocator.h"

namespace engine {
namespace {

// Re-points references that lead into the copied tree at the matching copy.
class RemapFields : public Fields {
public:
    // The map is held by reference, so it must outlive this object and hold every pair before the
    // first describe call.
    explicit RemapFields(const std::vector<std::pair<const SceneObject*, SceneObject*>>& map) : map_(map) {}
    void field(const char*, int&) override {}
    void field(const char*, unsigned&) override {}
    void field(const char*, float&) override {}
    void field(const char*, bool&) override {}
    void field(const char*, std::string&) override {}
    void field(const char*, Vec2&) override {}
    void field(const char*, Vec3&) override {}
    void field(const char*, Rect&) override {}
    void field(const char*, Color&) override {}
    void field(const char*, std::vector<std::string>&) override {}
    void field(const char*, SharedText&) override {}
    void field(const char*, SharedTexts&) override {}
    void field(const char*, std::vector<Vec3>&) override {}
    void field(const char*, ObjRef& v) override { remap(v); }
    void field(const char*, std::vector<ObjRef>& v) override {
        for (auto& r : v) remap(r);
    }

private:
    // A reference to something outside the copied tree matches no pair and keeps its target, so
    // the clone points at the same outside object as its source.
    void remap(ObjRef& r) {
        for (const auto& [from, to] : map_)
            if (r.get() == from) {
                r = ObjRef(to);
                return;
            }
    }
    const std::vector<std::pair<const SceneObject*, SceneObject*>>& map_;
};

// A box along the world axes, from its lowest to its highest corner.
struct Aabb {
    Vec3 lo, hi;
};

// Turns all eight corners into world space and takes their extremes. The object must have a
// collider. A 2 by 2 square turned 45 degrees about z gives a box about 2.83 wide and high.
Aabb worldBox(const SceneObject& o) {
    const Collider& c = *o.collider();
    Vec3 half = c.size * 0.5f;
    const SceneObject::Pose& pose = o.worldPose();
    const Vec3& scale = pose.scale;
    const Quat& rot = pose.rotation;
    const Vec3& pos = pose.position;
    float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so that the first corner sets both ends.
    Aabb box{{inf, inf, inf}, {-inf, -inf, -inf}};
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the sides: i = 5 (binary 101) is +x, -y, +z.
        Vec3 corner{c.center.x + (i & 1 ? half.x : -half.x), c.center.y + (i & 2 ? half.y : -half.y),
                    c.center.z + (i & 4 ? half.z : -half.z)};
        Vec3 w = pos + rot * scaleEach(scale, corner);
        box.lo = {std::min(box.lo.x, w.x), std::min(box.lo.y, w.y), std::min(box.lo.z, w.z)};
        box.hi = {std::max(box.hi.x, w.x), std::max(box.hi.y, w.y), std::max(box.hi.z, w.z)};
    }
    return box;
}

// A cube around the object that holds its collider box however it is turned: far pairs skip the exact box.
Aabb reach(const SceneObject& o) {
    // Turning a point about the object's position keeps its distance, so the farthest corner's
    // distance serves for every rotation and none has to be read. Centre (1, 0, 0), size 2 on each
    // axis and scale 1 give the corner (2, 1, 1), whose length is about 2.449: the cube reaches
    // that far each way.
    const Collider& c = *o.collider();
    const SceneObject::Place pose = o.worldPlace();
    Vec3 corner{std::fabs(pose.scale.x) * (std::fabs(c.center.x) + std::fabs(c.size.x) * 0.5f),
                std::fabs(pose.scale.y) * (std::fabs(c.center.y) + std::fabs(c.size.y) * 0.5f),
                std::fabs(pose.scale.z) * (std::fabs(c.center.z) + std::fabs(c.size.z) * 0.5f)};
    // A hair wider than the farthest corner, so rounding in the exact box never pokes out.
    float r = corner.length() * 1.0001f + 1e-5f;
    return {{pose.position.x - r, pose.position.y - r, pose.position.z - r},
            {pose.position.x + r, pose.position.y + r, pose.position.z + r}};
}

// Boxes that merely share a face or an edge count as overlapping.
bool overlaps(const Aabb& a, const Aabb& b) {
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y && a.lo.z <= b.hi.z &&
           b.lo.z <= a.hi.z;
}

// Ray against the collider box in the object's own frame; returns the distance or -1.
float rayHit(const SceneObject& o, const Vec3& origin, const Vec3& dir) {
    // Cuts the ray against the three pairs of faces and keeps the stretch that lies inside all of
    // them. Point and direction are both divided by the scale, so t still measures along the world
    // ray: size 2, scale 2, seen from 10 away along z, gives p = -5 and d = 0.5, entry at (-1 + 5)
    // / 0.5 = 8 and exit at 12.
    const Collider& c = *o.collider();
    Vec3 scale = o.lossyScale();
    Quat inv = o.rotation().inverse();
    Vec3 lo = inv * (origin - o.position());
    Vec3 ld = inv * dir;
    float s[3] = {scale.x, scale.y, scale.z};
    float p[3] = {lo.x, lo.y, lo.z};
    float d[3] = {ld.x, ld.y, ld.z};
    float cen[3] = {c.center.x, c.center.y, c.center.z};
    // A flat collider still gets a thickness of 0.002 in its own units, so the ray has a stretch
    // to cross.
    float half[3] = {std::max(c.size.x, 0.002f) * 0.5f, std::max(c.size.y, 0.002f) * 0.5f,
                     std::max(c.size.z, 0.002f) * 0.5f};
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        // An object squashed to nothing on an axis cannot be hit, and the division below would
        // fail on it.
        if (s[k] == 0) return -1;
        float pk = p[k] / s[k], dk = d[k] / s[k];
        float a = cen[k] - half[k], b = cen[k] + half[k];
        // The ray runs along this pair of faces: it is between them for its whole length or never.
        if (std::fabs(dk) < 1e-9f) {
            if (pk < a || pk > b) return -1;
            continue;
        }
        float t1 = (a - pk) / dk, t2 = (b - pk) / dk;
        // A ray that runs towards the lower side meets the far face first in this order; a
        // negative scale does the same.
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return -1;
    }
    // The whole box lies behind the origin. An origin inside the box has a negative entry and
    // gives distance 0.
    if (tmax < 0) return -1;
    return std::max(tmin, 0.0f);
}

// Size and activity are read again at each step, since a hook may add a behaviour or switch the
// object off; the remaining hooks are then skipped.
void callStarted(SceneObject& o, void (Behaviour::*hook)()) {
    for (size_t i = 0; i < o.behaviours().size(); ++i) {
        Behaviour& b = *o.behaviours()[i];
        if (b.started() && o.activeInHierarchy()) (b.*hook)();
    }
}

}  // namespace

World::World(Engine& engine) : engine_(&engine) {
    // Room for a busy frame up front, so that the first destruction of a round does not allocate.
    for (auto* list : {&destroyQueue_, &removing_}) list->reserve(64);
    pickCameras_.reserve(64);
    triggers_.reserve(64);
    solids_.reserve(64);
    keepUntilClean_.reserve(64);
    destroyIds_.reserve(64);
    touching_.reserve(64);
    touchingNow_.reserve(64);
}

World::~World() {
    // Children hold raw parent pointers: drop everything in one go.
    cameras_.clear();
    colliders_.clear();
    objects_.clear();
    templates_.clear();
}

// Registers the object without waking it: no hook runs until wake, wakeTree or a change of
// activity reaches it. The reference stays good while the list grows, since the list holds
// pointers and not the objects themselves.
SceneObject& World::create(SharedText name, SceneObject* parent) {
    auto o = std::allocate_shared<SceneObject>(PoolAllocator<SceneObject>(&engine_->framePool()), *this, nextId(),
                                               name);
    objects_.push_back(o);
    if (parent) o->setParent(parent, false);
    return *o;
}

// Templates live in a list of their own, so the walks over objects_ never meet them. The flag also
// keeps wakeObject from running their hooks and keeps their cameras from drawing.
SceneObject& World::createTemplate(const std::string& name, SceneObject* parent) {
    auto o = std::allocate_shared<SceneObject>(PoolAllocator<SceneObject>(&engine_->framePool()), *this, nextId(),
                                               name);
    o->isTemplate_ = true;
    o->cloneName_ = o->name_ + "(Clone)";  // here, so that the first clone in play makes no text
    templates_.push_back(o);
    if (parent) o->setParent(parent, false);
    return *o;
}

// Keeps both lists sorted by id and free of duplicates, so calling it again for the same object
// does no harm. With ids 3 and 7 in the list, 5 goes in before 7. Code that fills in a camera or
// collider directly, as copyTree does, must call this, or picking and drawing will not see the
// part.
void World::partAdded(SceneObject& object) {
    auto add = [&](std::vector<SceneObject*>& list) {
        auto at = std::lower_bound(list.begin(), list.end(), &object,
                                   [](const SceneObject* a, const SceneObject* b) { return a->id_ < b->id_; });
        if (at == list.end() || *at != &object) list.insert(at, &object);
    };
    if (object.camera_) add(cameras_);
    if (object.collider_) add(colliders_);
}

// Waking can be repeated: autoplay happens once per object and onCreate once per behaviour,
// however often the object is switched off and on.
void World::wakeObject(SceneObject& o) {
    if (!o.activeInHierarchy() || o.isTemplate_) return;
    if (!o.awoken_) {
        o.awoken_ = true;
        if (o.animation_ && o.animation_->playOnStart) o.animation_->play();
        if (o.audio_ && o.audio_->playOnStart) engine_->playSound(o);
    }
    for (size_t k = 0; k < o.behaviours().size(); ++k) {
        Behaviour& b = *o.behaviours()[k];
        // A hook may switch the object off halfway; the behaviours left over are created at a
        // later wake.
        if (b.created_ || !o.activeInHierarchy()) continue;
        // Set before the hook, so that a wake started from inside onCreate does not run it twice.
        // The counter holds the behaviours created but not yet started.
        b.created_ = true;
        ++unstarted_;
        b.onCreate();
    }
}

// Objects that hooks add go to the end of the list, so this same walk reaches them.
void World::wake() {
    for (size_t i = 0; i < objects_.size(); ++i) wakeObject(*objects_[i]);
}

void World::wakeTree(SceneObject& root) {
    // A creation hook may clone and wake another tree: each call works on its own stretch of the list.
    size_t from = treeScratch_.size();
    // The list serves as a stack. If this call holds places 0 to 2, a nested one takes places from
    // 3 and cuts the list back to 3 when done. Going by index matters, as the nested call may move
    // the buffer.
    collectTree(root, treeScratch_);
    size_t to = treeScratch_.size();
    for (size_t k = from; k < to; ++k) wakeObject(*treeScratch_[k]);
    treeScratch_.resize(from);
}

// A parent comes before its children, so parents are also woken first.
void World::collectTree(SceneObject& object, std::vector<SceneObject*>& out) {
    out.push_back(&object);
    for (size_t i = 0; i < object.children_.size(); ++i) collectTree(*object.children_[i], out);
}

// The oldest match wins, as objects are appended and removals keep the order. The name is compared
// first, since activity depends on the parents too.
SceneObject* World::findActive(const std::string& name) const {
    for (const auto& o : objects_)
        if (o->name_ == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

// Finds inactive objects as well, but no templates.
SceneObject* World::findAny(const std::string& name) const {
    for (const auto& o : objects_)
        if (o->name_ == name) return o.get();
    return nullptr;
}

// Only a template without a parent counts: a part of a larger template is passed over even if its
// name matches.
SceneObject* World::findTemplate(const std::string& name) const {
    for (const auto& o : templates_)
        if (o->name_ == name && !o->parent_) return o.get();
    return nullptr;
}

void World::copyTree(const SceneObject& src, SceneObject& dst,
                     std::vector<std::pair<const SceneObject*, SceneObject*>>& map) {
    // Recorded for every object of the tree, so that clone can later find the copy that belongs to
    // each original.
    map.push_back({&src, &dst});
    dst.activeSelf_ = src.activeSelf_;
    dst.layer = src.layer;
    dst.localPos_ = src.localPos_;
    dst.localRot_ = src.localRot_;
    dst.localScale_ = src.localScale_;
    // The local pose was written straight to the fields, so the change must be announced here.
    transformsChanged();
    dst.clonedFrom_ = src.clonedFrom_.empty() ? src.name_ : src.clonedFrom_;
    if (src.renderer_) dst.renderer_.emplace(*src.renderer_);
    if (src.label_) dst.label_.emplace(*src.label_);
    if (src.camera_) dst.camera_.emplace(*src.camera_);
    if (src.collider_) dst.collider_.emplace(*src.collider_);
    if (dst.camera_ || dst.collider_) partAdded(dst);
    if (src.audio_) dst.audio_.emplace(*src.audio_);
    if (src.animation_) {
        dst.animation_.emplace(*src.animation_);
        // The copy does not carry on the source's playing clips; wakeObject starts it if
        // playOnStart is set.
        dst.animation_->stop();
    }
    // References in these copies still lead into the source tree. They are re-pointed only after
    // the whole tree is copied, since one may lead to an object that has no copy yet.
    for (const auto& b : src.behaviours_) dst.addBehaviour(b->clone());
    for (SceneObject* child : src.children_) {
        SceneObject& c = create(child->name_);
        c.parent_ = &dst;
        transformsChanged();
        dst.children_.push_back(&c);
        copyTree(*child, c, map);
        // Only the root of a clone is marked with the name of its source; a child keeps the mark
        // its original had.
        c.clonedFrom_ = child->clonedFrom_;
    }
}

SceneObject& World::clone(const SceneObject& src, const Vec3& position, const Quat& rotation, SceneObject* parent) {
    // Made once per source: its clones share the text.
    if (src.cloneName_.empty()) src.cloneName_ = src.name_ + "(Clone)";
    SceneObject& dst = create(src.cloneName_);
    // Filled and used up before any hook runs, so a clone made from a hook may reuse it.
    auto& map = cloneMap_;
    map.clear();
    copyTree(src, dst, map);
    // Names the direct source, even if that is a clone itself.
    dst.clonedFrom_ = src.name_;
    RemapFields remap(map);
    for (const auto& [from, to] : map)
        for (const auto& b : to->behaviours_) b->describe(remap);
    if (parent) dst.setParent(parent, false);
    // The pose comes after the parent, so that linking cannot shift it.
    dst.setPosition(position);
    dst.setRotation(rotation);
    // Last of all, so that creation hooks see a finished clone with its references, parent and
    // pose in place. An inactive clone is woken when it is switched on.
    if (dst.activeInHierarchy()) wakeTree(dst);
    return dst;
}

// The object stays in the lists and usable until endOfFrame; a second call for it changes nothing.
void World::destroy(SceneObject& object) {
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    destroyQueue_.push_back(&object);
}

void World::keepAcrossLoads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    // clearScene tests only roots and removes whole trees, so a mark on a child alone would not
    // save it.
    root->persistent_ = true;
}

// The caller passes the activity from before its change. Switching an object on under an inactive
// parent changes nothing in effect and ends here.
void World::activityChanged(SceneObject& object, bool wasActive) {
    bool now = object.activeInHierarchy();
    if (wasActive == now) return;
    if (!now) {
        // Everything below that was running stops its sequences; they do not come back.
        size_t from = treeScratch_.size();
        collectTree(object, treeScratch_);
        for (size_t k = from; k < treeScratch_.size(); ++k)
            for (const auto& b : treeScratch_[k]->behaviours_) b->stopSequences();
        treeScratch_.resize(from);
    } else {
        // Running onCreate is left to wakeObject, which skips behaviours that had it before and
        // children that are still off.
        wakeTree(object);
    }
}

void World::runStarts() {
    if (unstarted_ <= 0) return;
    bool progress = true;
    // A start hook may switch on an object the walk has already passed, so it goes round again
    // until a round starts nothing. The counter alone could not end the loop: created behaviours
    // on inactive objects keep it above zero.
    while (progress && unstarted_ > 0) {
        progress = false;
        for (size_t i = 0; i < objects_.size(); ++i) {
            SceneObject* o = objects_[i].get();
            for (size_t k = 0; k < o->behaviours_.size(); ++k) {
                Behaviour& b = *o->behaviours_[k];
                if (!b.created_ || b.started_ || !o->activeInHierarchy()) continue;
                // Flag and counter change before the hook, so that nothing it calls can start this
                // behaviour again.
                b.started_ = true;
                --unstarted_;
                progress = true;
                b.onStart();
            }
        }
    }
}

// Lowest depth first, so the last camera is the topmost. Equal depths keep their id order, because
// only a strictly smaller depth moves forward: depths 0, 5, 0 become first, third, second.
void World::camerasInDrawOrder(std::vector<const SceneObject*>& cams) const {
    cams.clear();
    for (const SceneObject* o : cameras_)
        if (o->camera_->enabled && !o->isTemplate_ && o->activeInHierarchy()) cams.push_back(o);
    // By insertion, as stable_sort would take a buffer every frame; a scene has a few cameras.
    for (size_t i = 1; i < cams.size(); ++i)
        for (size_t k = i; k > 0 && cams[k]->camera_->depth < cams[k - 1]->camera_->depth; --k)
            std::swap(cams[k - 1], cams[k]);
}

// Walks from the topmost camera down; null if none sees the layer. Refills the camera list that
// pick uses too.
const SceneObject* World::topCameraFor(int layer) const {
    camerasInDrawOrder(pickCameras_);
    for (auto it = pickCameras_.rbegin(); it != pickCameras_.rend(); ++it)
        if ((*it)->camera_->sees(layer)) return *it;
    return nullptr;
}

// Looks for a screen point where a tap would reach the target. If every such point is covered, it
// still gives the one from the topmost camera that shows the target. When it returns false, point
// is left as it was.
bool World::tapPoint(const SceneObject& target, Vec2& point) const {
    ScreenSize screen = engine_->screen();
    Vec3 centre = target.position();
    // Aims at the middle of the collider, which may lie away from the object's position.
    if (const auto* c = target.collider())
        centre = target.position() + target.rotation() * scaleEach(target.lossyScale(), c->center);
    // Its own list: pick below fills the other.
    camerasInDrawOrder(tapCameras_);
    bool any = false;
    for (auto it = tapCameras_.rbegin(); it != tapCameras_.rend(); ++it) {
        const SceneObject* cam = *it;
        if (!cam->camera_->sees(target.layer)) continue;
        Vec3 s = worldToScreen(*cam, centre, screen);
        Vec2 p{s.x, s.y};
        if (!insideViewport(*cam, p, screen)) continue;
        if (!any) {
            point = p;
            any = true;
        }
        // Only a real pick tells whether something lies in front; if so, a lower camera may still
        // show the target free.
        if (pick(p) == &target) {
            point = p;
            return true;
        }
    }
    return any;
}

// The topmost camera with a hit decides, even if a lower camera has a nearer object. Within one
// camera the nearest collider wins.
SceneObject* World::pick(Vec2 p) const {
    ScreenSize screen = engine_->screen();
    std::vector<const SceneObject*>& cams = pickCameras_;
    camerasInDrawOrder(cams);
    for (auto it = cams.rbegin(); it != cams.rend(); ++it) {
        const SceneObject* cam = *it;
        if (!insideViewport(*cam, p, screen)) continue;
        // The ray starts at the pixel and runs along the camera's forward axis, so all rays of a
        // camera are parallel.
        Vec3 origin = screenToWorld(*cam, {p.x, p.y, 0}, screen);
        Vec3 dir = cam->forward();
        SceneObject* best = nullptr;
        float bestT = std::numeric_limits<float>::infinity();
        for (SceneObject* o : colliders_) {
            // Triggers never take a tap and do not block one.
            if (!o->collider_->enabled || o->collider_->trigger) continue;
            if (!cam->camera_->sees(o->layer)) continue;
            if (!o->activeInHierarchy()) continue;
            float t = rayHit(*o, origin, dir);
            // At equal distance the first one found stays, which is the lower id.
            if (t >= 0 && t < bestT) {
                bestT = t;
                best = o;
            }
        }
        if (best) return best;
    }
    return nullptr;
}

void World::dispatchPointer(const std::vector<PointerEvent>& events) {
    Input& input = engine_->input();
    for (const PointerEvent& e : events) {
        // Applied before the hooks, so that they read the input state as of this event.
        input.applyEvent(e);
        if (e.kind == PointerEvent::Kind::Down) {
            SceneObject* hit = pick(e.position);
            pressed_ = ObjRef(hit);
            if (hit) callStarted(*hit, &Behaviour::onPress);
        } else if (e.kind == PointerEvent::Kind::Up) {
            // The release goes to the object that took the press, wherever the pointer is now,
            // unless that object has gone or is inactive.
            SceneObject* was = pressed_.get();
            pressed_ = ObjRef();
            if (was && was->activeInHierarchy()) callStarted(*was, &Behaviour::onRelease);
        }
    }
    // Nothing can hear a hover: the pick would change nothing.
    if (!input.pointerKnown() || hoverers_ == 0) return;
    SceneObject* now = pick(input.pointerPosition());
    SceneObject* before = hovered_.get();
    // The old object hears the end before the new one hears its hover.
    if (before != now && before && before->activeInHierarchy()) callStarted(*before, &Behaviour::onHoverEnd);
    hovered_ = ObjRef(now);
    // Called on each round while the pointer stays over the object, not just when it arrives.
    if (now) callStarted(*now, &Behaviour::onHover);
}

void World::runUpdates() {
    // Objects made by an update hook wait for the next round. The second test in the loop covers a
    // list that became shorter meanwhile.
    size_t n = objects_.size();
    for (size_t i = 0; i < n && i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        // Most objects carry no per-frame hook: skip them before the walk up the parents.
        if (!o->updates_ || !o->activeInHierarchy()) continue;
        for (size_t k = 0; k < o->behaviours_.size(); ++k) {
            Behaviour& b = *o->behaviours_[k];
            // A behaviour added in this round has not had onStart yet and is skipped.
            if (b.updates_ && b.started_ && o->activeInHierarchy()) b.onUpdate();
        }
    }
}

void World::runSequences(long long frame, double now) {
    // The size is read anew at each step, unlike in runUpdates, so objects made by a sequence are
    // visited in the same round.
    for (size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        // Activity is asked once, at the first behaviour with a sequence, as nothing can change it before.
        int active = -1;
        for (size_t k = 0; k < o->behaviours_.size(); ++k) {
            Behaviour& b = *o->behaviours_[k];
            if (b.sequences_.empty()) continue;
            if (active < 0) active = o->activeInHierarchy() ? 1 : 0;
            if (!active) break;
            b.resumeReady(frame, now);
        }
    }
}

// Inactive objects are included, so that no behaviour misses the shift.
void World::rebaseWaits(double by) {
    for (const auto& o : objects_)
        for (const auto& b : o->behaviours_) b->rebaseWaits(by);
}

namespace {
// Has no general body: a track of another type needs its own version below.
template <class T>
T mix(const T& a, const T& b, float t);
// Euler angles pass through here as plain numbers, so from 350 to 10 the halfway value is 180 and
// not 0.
template <>
Vec3 mix(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
template <>
Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Value of one track at time t: eased between the keys that carry it.
template <class T>
std::optional<T> sample(const std::vector<AnimationKey>& keys, float t, std::optional<T> AnimationKey::*track) {
    // Needs keys in rising time, as the search stops at the first later key. Keys without this
    // track are passed over. Between x = 0 at time 0 and x = 8 at time 2, time 0.5 gives f = 0.25
    // and x = 2.
    const AnimationKey* prev = nullptr;
    for (const auto& k : keys) {
        if (!(k.*track)) continue;
        if (k.t <= t) {
            prev = &k;
            continue;
        }
        // Before its first key a track already has that key's value.
        if (!prev) return k.*track;
        float span = k.t - prev->t;
        float f = span > 0 ? (t - prev->t) / span : 1.0f;
        return mix(*(prev->*track), *(k.*track), f);
    }
    // After the last key its value holds; a track with no keys gives nothing, and the object's own
    // value stays.
    return prev ? prev->*track : std::nullopt;
}
}  // namespace

void World::runAnimations(float dt) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        Animation* anim = o->animation();
        if (!anim || anim->playing().empty() || !o->activeInHierarchy()) continue;
        auto& playing = anim->playingMutable();
        // The index moves on only when nothing was erased, so the clip that slides into the gap is
        // not missed. Clips later in the list overwrite what earlier ones set on the same track.
        for (size_t p = 0; p < playing.size();) {
            auto clipIt = anim->clips().find(playing[p].name());
            if (clipIt == anim->clips().end()) {
                playing.erase(playing.begin() + p);
                continue;
            }
            const AnimationClip& clip = clipIt->second;
            playing[p].time += dt * anim->speed(clipIt->first);
            bool finished = false;
            float t = playing[p].time;
            if (t >= clip.length) {
                // A looping clip of length 2 at time 5.5 goes on from 1.5. One of length 0 cannot
                // loop and ends like a single run.
                if (clip.loop && clip.length > 0) t = std::fmod(t, clip.length), playing[p].time = t;
                else {
                    // Held at the very end, so the last key is applied in full before the clip is
                    // dropped.
                    t = clip.length;
                    finished = true;
                }
            }
            if (auto v = sample(clip.keys, t, &AnimationKey::position)) o->localPos_ = *v, transformsChanged();
            if (auto v = sample(clip.keys, t, &AnimationKey::euler))
                o->localRot_ = Quat::fromEuler(*v), transformsChanged();
            if (auto v = sample(clip.keys, t, &AnimationKey::scale)) o->localScale_ = *v, transformsChanged();
            if (o->renderer_) {
                if (auto v = sample(clip.keys, t, &AnimationKey::color)) o->renderer_->material().color = *v;
                // Pictures do not blend: the last key reached sets the texture, and before the
                // first one it stays as it is.
                const AnimationKey* tex = nullptr;
                for (const auto& k : clip.keys)
                    if (k.texture && k.t <= t) tex = &k;
                if (tex) o->renderer_->material().texture = *tex->texture;
            }
            if (finished) playing.erase(playing.begin() + p);
            else ++p;
        }
    }
}

// Calls onTriggerEnter once when a pair begins to touch, by comparing this round's pairs with
// those of the round before.
void World::runTriggers() {
    std::vector<Boxed>& triggers = triggers_;
    std::vector<Boxed>& solids = solids_;
    triggers.clear();
    solids.clear();
    for (SceneObject* o : colliders_) {
        if (!o->collider_->enabled || !o->activeInHierarchy()) continue;
        (o->collider_->trigger ? triggers : solids).push_back({o, {}, {}});
    }
    if (triggers.empty()) {
        // With the old pairs forgotten, a trigger that comes back counts as newly touching.
        touching_.clear();
        return;
    }
    // Boxes are measured when first needed, and again after a hook ran, since a hook may move things.
    auto lazy = [](LazyBox& c, const SceneObject& o, Aabb (*measure)(const SceneObject&)) {
        if (!c.known) {
            Aabb a = measure(o);
            c = {a.lo, a.hi, true};
        }
        return Aabb{c.lo, c.hi};
    };
    auto box = [&](Boxed& b) { return lazy(b.box, *b.object, worldBox); };
    // The rough cube is asked for once per pair: keep it beside the box, forgotten with it.
    auto rough = [&](Boxed& b) { return lazy(b.reach, *b.object, reach); };
    auto forgetAll = [&] {
        for (auto* list : {&triggers, &solids})
            for (Boxed& b : *list) b.box.known = b.reach.known = false;
    };
    std::vector<std::pair<uint64_t, uint64_t>>& now = touchingNow_;
    now.clear();
    for (size_t i = 0; i < triggers.size(); ++i) {
        SceneObject* t = triggers[i].object;
        // The trigger's own boxes stay as they were when its turn began: they are measured at their first
        // need, and no hook runs in this turn before the exact box has been needed.
        std::optional<Aabb> tr, tb;
        auto check = [&](Boxed& other) {
            // A trigger is also in the list it is checked against.
            if (other.object == t) return;
            Aabb near = rough(other);
            // Rough cubes hold the exact boxes: cubes apart, boxes apart.
            if (!tr) tr = rough(triggers[i]);
            if (!overlaps(*tr, near)) return;
            if (!tb) tb = box(triggers[i]);
            // The other object's cube is tried first, so its exact box is measured only for near
            // pairs.
            if (!overlaps(*tb, near) || !overlaps(*tb, box(other))) return;
            // The order matters: two touching triggers with ids 3 and 7 give (3, 7) and (7, 3),
            // and each hears of the other.
            auto key = std::make_pair(t->id_, other.object->id_);
            // Noted even if the pair is old, or the next round would take it for a new contact.
            now.push_back(key);
            if (std::binary_search(touching_.begin(), touching_.end(), key)) return;
            SceneObject& hit = *other.object;
            for (size_t k = 0; k < t->behaviours_.size(); ++k) {
                Behaviour& b = *t->behaviours_[k];
                if (b.started_ && t->activeInHierarchy()) b.onTriggerEnter(hit);
            }
            forgetAll();
        };
        for (size_t k = 0; k < solids.size(); ++k) check(solids[k]);
        for (size_t k = 0; k < triggers.size(); ++k) check(triggers[k]);
    }
    // Sorted, so the next frame looks pairs up by halving; the swap keeps both buffers' room.
    std::sort(now.begin(), now.end());
    touching_.swap(now);
}

// Takes out the object and everything below it at once, so it must not run while a walk over the
// object list is to go on.
void World::removeNow(SceneObject& object) {
    std::vector<SceneObject*>& tree = removing_;
    tree.clear();
    collectTree(object, tree);
    if (object.parent_) {
        // Without this the parent would keep a pointer to an object that is gone.
        auto& siblings = object.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object.parent_ = nullptr;
        transformsChanged();
    }
    for (SceneObject* o : tree) {
        o->destroyPending_ = true;
        // A looping sound (music) ends with its source; a short one plays out.
        if (o->audio_ && o->audio_->loop && !o->isTemplate_ && o->awoken_) engine_->stopSound(*o);
        // Both counters let whole passes be skipped, so what leaves must be taken off them here.
        for (const auto& b : o->behaviours_) {
            if (b->created_ && !b->started_) --unstarted_;
            if (!o->isTemplate_ && b->hoverHooks()) --hoverers_;
        }
    }
    // Sorted by address for the lookups below; the order of parent before child is lost from here
    // on.
    std::sort(tree.begin(), tree.end());
    auto gone = [&](const std::shared_ptr<SceneObject>& p) {
        return std::binary_search(tree.begin(), tree.end(), p.get());
    };
    // Hold the objects until both lists are clean, then let them go together.
    std::vector<std::shared_ptr<SceneObject>>& keep = keepUntilClean_;
    for (const auto& p : objects_)
        if (gone(p)) keep.push_back(p);
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), gone), objects_.end());
    auto goneObject = [&](SceneObject* o) { return std::binary_search(tree.begin(), tree.end(), o); };
    for (auto* list : {&cameras_, &colliders_})
        list->erase(std::remove_if(list->begin(), list->end(), goneObject), list->end());
    templates_.erase(std::remove_if(templates_.begin(), templates_.end(), gone), templates_.end());
    // The child pointers go before any object does, so none is left pointing at a freed one.
    for (auto& p : keep) p->children_.clear();
    keep.clear();
}

void World::endOfFrame() {
    if (destroyQueue_.empty()) return;
    std::vector<uint64_t>& ids = destroyIds_;
    ids.clear();
    // Ids rather than pointers, since removing a parent frees children that may be queued as well.
    // With parent 4 and child 9 queued, removing 4 takes 9 along, and the search for 9 then finds
    // nothing.
    for (SceneObject* o : destroyQueue_) ids.push_back(o->id_);
    destroyQueue_.clear();
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Objects already removed with a parent are skipped by looking them up by id.
    for (uint64_t id : ids) {
        for (const auto& p : objects_) {
            if (p->id_ == id) {
                removeNow(*p);
                // The removal has changed the list being walked, so the loop must end here.
                break;
            }
        }
    }
}

void World::clearScene() {
    // The queued pointers would be left dangling by the removals below.
    destroyQueue_.clear();
    std::vector<SceneObject*> roots;
    // Roots are gathered first, because removeNow changes the object list. Children go or stay
    // with their root.
    for (const auto& o : objects_)
        if (!o->parent_ && !o->persistent_) roots.push_back(o.get());
    for (SceneObject* r : roots) removeNow(*r);
    templates_.clear();
    // Pairs among the objects that stay will count as new contacts in the next round.
    touching_.clear();
}

}  // namespace engine
