/*
 * Works out where an object stands in the world from its parents, and keeps activity, parenting
 * and parts in step with the world. Local values are the stored truth; world poses are built from
 * them on demand and reused until the world's transform count changes, so a change to a local
 * value or a parent must be followed by moved(). The world setters turn their argument into local
 * values through the parent. Templates hold the same data but do not report activity, cameras,
 * colliders or hover behaviours.
 */
#include "engine/core/scene/scene_object.h"

#include <algorithm>

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/scene/world.h"

namespace engine {
namespace {
// An axis squashed to 0 cannot be undone; the result is 0 there, so the division brings no
// infinity or NaN into local values.
float safeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
Vec3 divEach(const Vec3& a, const Vec3& b) { return {safeDiv(a.x, b.x), safeDiv(a.y, b.y), safeDiv(a.z, b.z)}; }
}  // namespace

SceneObject::SceneObject(World& world, uint64_t id, SharedText name)
    : world_(&world), id_(id), children_(Children::allocator_type(&world.engine().framePool())),
      behaviours_(Behaviours::allocator_type(&world.engine().framePool())), name_(std::move(name)) {}

// Defined here because destroying the behaviours needs the whole Behaviour class, which the header
// only declares.
SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Read before the flag changes. The world is called even when an inactive parent leaves the
    // object inactive both before and after.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    if (!isTemplate_) world_->activityChanged(*this, was);
}

namespace {
// A vector of the parent's frame in the world: one expression for the pose and the place alike.
Vec3 through(const SceneObject::Pose& up, const Vec3& v) {
    return up.axes[0] * v.x + up.axes[1] * v.y + up.axes[2] * v.z;
}
}  // namespace

SceneObject::Place SceneObject::worldPlace() const {
    if (poseAt_ == world_->transformCount()) return {pose_.position, pose_.scale};
    if (!parent_) return {localPos_, localScale_};
    const Pose& up = parent_->worldPose();
    // Keep these expressions the same as in worldPose(), or the result could depend on whether the
    // pose was cached.
    return {up.position + through(up, localPos_), scaleEach(up.scale, localScale_)};
}

const SceneObject::Pose& SceneObject::worldPose() const {
    // Kept until anything moves: picking and the trigger pass ask for the same poses many times a frame.
    if (poseAt_ == world_->transformCount()) return pose_;
    Pose& p = pose_;
    const Vec3 unit[3] = {{localScale_.x, 0, 0}, {0, localScale_.y, 0}, {0, 0, localScale_.z}};
    if (!parent_) {
        p = {localPos_, localRot_, localScale_, {}};
        for (int k = 0; k < 3; ++k) p.axes[k] = localRot_ * unit[k];
    } else {
        const Pose& up = parent_->worldPose();
        p = {up.position + through(up, localPos_), up.rotation * localRot_, scaleEach(up.scale, localScale_), {}};
        // The axes carry what `scale` cannot. Under a parent scaled (2, 1, 1), a child of scale 1
        // given a quarter turn about z gets a y axis 2 long and an x axis 1 long, while its scale
        // still reads (2, 1, 1).
        for (int k = 0; k < 3; ++k) p.axes[k] = through(up, localRot_ * unit[k]);
    }
    poseAt_ = world_->transformCount();
    return pose_;
}

void SceneObject::moved() { world_->transformsChanged(); }

void SceneObject::setPosition(const Vec3& p) {
    if (!parent_) {
        localPos_ = p;
        moved();
        return;
    }
    // Undoes the parent's place, turns and scale: with an unturned parent at x = 10 and scale 2, a
    // world x of 16 is stored as 3, and reads back as 10 + 2 * 3.
    localPos_ = parent_->worldToLocalVector(p - parent_->position());
    moved();
}

void SceneObject::setRotation(const Quat& q) {
    // The world turn is parent * local, so the parent's inverse goes on the left.
    localRot_ = parent_ ? parent_->rotation().inverse() * q : q;
    moved();
}

Vec3 SceneObject::localToWorldVector(const Vec3& v) const {
    Pose p = worldPose();
    return p.axes[0] * v.x + p.axes[1] * v.y + p.axes[2] * v.z;
}

Vec3 SceneObject::worldToLocalVector(const Vec3& v) const {
    // Reverses the order worldPose() builds in: the outermost parent is undone first, then at each
    // level the turn before the scale.
    Vec3 inParent = parent_ ? parent_->worldToLocalVector(v) : v;
    return divEach(localRot_.inverse() * inParent, localScale_);
}

void SceneObject::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    // A target at the object's own place gives no direction, so the rotation stays.
    if (dir.length() < 1e-6f) return;
    setRotation(Quat::lookRotation(dir, worldUp));
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a loop
    bool was = activeInHierarchy();
    // World values are derived through parent_, so they are read before it changes.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    // Needed without keepWorld too: the local values stay, but now mean another place.
    moved();
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(pos);
        setRotation(rot);
        localScale_ = parent_ ? divEach(scale, parent_->lossyScale()) : scale;
        moved();
    }
    // Comes last, so the world is called with the object already linked and placed.
    if (!isTemplate_ && was != activeInHierarchy()) world_->activityChanged(*this, was);
}

SceneObject* SceneObject::childByName(const std::string& name) const {
    for (SceneObject* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

MeshRenderer& SceneObject::addRenderer() {
    if (!renderer_) {
        renderer_.emplace();
        // Set as the part is created, so that material() takes its copies from the world's pool.
        renderer_->pool_ = &world_->engine().framePool();
    }
    return *renderer_;
}
TextLabel& SceneObject::addLabel() {
    if (!label_) label_.emplace();
    return *label_;
}
Camera& SceneObject::addCamera() {
    if (!camera_) {
        camera_.emplace();
        if (!isTemplate_) world_->partAdded(*this);
    }
    return *camera_;
}
Collider& SceneObject::addCollider() {
    if (!collider_) {
        collider_.emplace();
        if (!isTemplate_) world_->partAdded(*this);
    }
    return *collider_;
}
AudioSource& SceneObject::addAudio() {
    if (!audio_) audio_.emplace();
    return *audio_;
}
Animation& SceneObject::addAnimation() {
    if (!animation_) {
        animation_.emplace();
        animation_->usePool(&world_->engine().framePool());
    }
    return *animation_;
}

Behaviour& SceneObject::addBehaviour(std::unique_ptr<Behaviour> b) {
    b->object_ = this;
    // Counted once per behaviour with hover hooks; one added to a template is not counted here.
    if (!isTemplate_ && b->hoverHooks()) ++world_->hoverers_;
    updates_ = updates_ || b->updates_;
    behaviours_.push_back(std::move(b));
    return *behaviours_.back();
}

void SceneObject::playSound() {
    if (audio_) world_->engine().playSound(*this);
}

}  // namespace engine
