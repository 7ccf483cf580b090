#pragma once
// A named object of a scene: transform, hierarchy, activity, parts and behaviours.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/quat.h"
#include "engine/core/scene/components.h"
#include "engine/core/sequence/pool_allocator.h"

namespace engine {

class Behaviour;
class World;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject(World& world, uint64_t id, SharedText name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    // The same name as a copy can share it (sound events, clones).
    const SharedText& sharedName() const { return name_; }
    void setName(std::string name) {
        name_ = std::move(name);
        cloneName_ = SharedText();
    }
    const std::string& clonedFrom() const { return clonedFrom_; }
    World& world() const { return *world_; }

    // Activity: an object is active in the hierarchy only when it and all its parents are.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    bool isTemplate() const { return isTemplate_; }
    bool destroyPending() const { return destroyPending_; }
    bool persistent() const { return persistent_; }
    int layer = 0;

    // Transform. World values are derived from the parent chain.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(const Vec3& p) {
        localPos_ = p;
        moved();
    }
    Quat localRotation() const { return localRot_; }
    void setLocalRotation(const Quat& q) {
        localRot_ = q;
        moved();
    }
    Vec3 localEuler() const { return localRot_.euler(); }
    void setLocalEuler(const Vec3& degrees) {
        localRot_ = Quat::fromEuler(degrees);
        moved();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        moved();
    }

    // World position, rotation and scale together, in one walk up the parents.
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        Vec3 axes[3];  // where the local unit axes land in the world, scale and turns included
    };
    // Kept with the object until something moves: valid until the next move anywhere.
    const Pose& worldPose() const;
    // Where the object stands in the world and at what scale, without working out its turn (what a rough
    // overlap test needs); the same numbers worldPose gives.
    struct Place {
        Vec3 position;
        Vec3 scale;
    };
    Place worldPlace() const;
    Vec3 position() const { return parent_ ? worldPose().position : localPos_; }
    void setPosition(const Vec3& p);
    Quat rotation() const { return parent_ ? worldPose().rotation : localRot_; }
    void setRotation(const Quat& q);
    void setEuler(const Vec3& degrees) { setRotation(Quat::fromEuler(degrees)); }
    Vec3 lossyScale() const { return parent_ ? worldPose().scale : localScale_; }
    // Local offsets and points through every parent's scale and rotation in turn, so a turned child of
    // a squashed parent is squashed along the parent's axis, not its own.
    Vec3 localToWorldVector(const Vec3& v) const;
    Vec3 localToWorldPoint(const Vec3& p) const { return position() + localToWorldVector(p); }
    Vec3 worldToLocalVector(const Vec3& v) const;

    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    // Turns so that forward points at the target, up as near `worldUp` as possible.
    void lookAt(const Vec3& target, const Vec3& worldUp = {0, 1, 0});
    // Moves by a step given in the object's own axes.
    void translateSelf(const Vec3& step) { setPosition(position() + rotation() * step); }

    SceneObject* parent() const { return parent_; }
    // Re-parents; with keepWorld the world placement stays the same.
    void setParent(SceneObject* parent, bool keepWorld = true);
    using Children = std::vector<SceneObject*, PoolAllocator<SceneObject*>>;
    const Children& children() const { return children_; }
    SceneObject* childByName(const std::string& name) const;

    // Parts; the add* calls create the part when it is missing.
    MeshRenderer* renderer() const { return renderer_ ? const_cast<MeshRenderer*>(&*renderer_) : nullptr; }
    MeshRenderer& addRenderer();
    TextLabel* label() const { return label_ ? const_cast<TextLabel*>(&*label_) : nullptr; }
    TextLabel& addLabel();
    Camera* camera() const { return camera_ ? const_cast<Camera*>(&*camera_) : nullptr; }
    Camera& addCamera();
    Collider* collider() const { return collider_ ? const_cast<Collider*>(&*collider_) : nullptr; }
    Collider& addCollider();
    AudioSource* audio() const { return audio_ ? const_cast<AudioSource*>(&*audio_) : nullptr; }
    AudioSource& addAudio();
    Animation* animation() const { return animation_ ? const_cast<Animation*>(&*animation_) : nullptr; }
    Animation& addAnimation();

    // Behaviours, looked up by class.
    template <class T>
    T* behaviour() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    Behaviour& addBehaviour(std::unique_ptr<Behaviour> b);
    using Behaviours = std::vector<std::unique_ptr<Behaviour>, PoolAllocator<std::unique_ptr<Behaviour>>>;
    const Behaviours& behaviours() const { return behaviours_; }

    // Plays this object's sound source (a no-op without one).
    void playSound();

private:
    friend class World;
    // A local transform or a parent changed somewhere: every cached world pose is out of date.
    void moved();

    World* world_;
    uint64_t id_;
    bool activeSelf_ = true;
    bool isTemplate_ = false;
    bool destroyPending_ = false;
    bool persistent_ = false;
    bool awoken_ = false;
    bool updates_ = false;  // some behaviour here has an onUpdate of its own

    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};
    SceneObject* parent_ = nullptr;
    Children children_;
    // World pose as of the world's transform count poseAt_ (0: never).
    mutable Pose pose_;
    mutable uint64_t poseAt_ = 0;

    // Parts live inside the object: adding one or cloning an object allocates nothing for them.
    std::optional<MeshRenderer> renderer_;
    std::optional<TextLabel> label_;
    std::optional<Camera> camera_;
    std::optional<Collider> collider_;
    std::optional<AudioSource> audio_;
    std::optional<Animation> animation_;
    Behaviours behaviours_;
    // Names last: the frame's work reads the fields above.
    SharedText name_;
    SharedText clonedFrom_;
    mutable SharedText cloneName_;  // name + "(Clone)", made on the first clone
};

// A reference to a scene object that turns empty once the object is gone.
class ObjRef {
public:
    ObjRef() = default;
    ObjRef(SceneObject* o) : ref_(o ? o->weak_from_this() : std::weak_ptr<SceneObject>{}) {}
    SceneObject* get() const {
        // The world owns the object; a destroyed one stays readable until the end of its frame.
        auto p = ref_.lock();
        return p ? p.get() : nullptr;
    }
    SceneObject* operator->() const { return get(); }
    SceneObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjRef& o) const { return get() == o.get(); }

private:
    std::weak_ptr<SceneObject> ref_;
};

}  // namespace engine
