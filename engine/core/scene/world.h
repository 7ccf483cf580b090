#pragma once
// All objects of the loaded scene (plus persistent ones and templates), and the hook dispatch.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene/scene_object.h"

namespace engine {

class Engine;
class Behaviour;

class World {
public:
    explicit World(Engine& engine);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& engine() const { return *engine_; }

    // A new, active object. Its behaviours' creation hooks run when wake() is called.
    SceneObject& create(SharedText name, SceneObject* parent = nullptr);
    // A template: never found by name and never runs hooks; only cloned.
    SceneObject& createTemplate(const std::string& name, SceneObject* parent = nullptr);
    // Runs the creation hook of every behaviour that is active and has not had it yet.
    void wake();

    // First active object of that name in creation order, or null.
    SceneObject* findActive(const std::string& name) const;
    // Any object of that name, active or not (for content wiring and scripts).
    SceneObject* findAny(const std::string& name) const;
    SceneObject* findTemplate(const std::string& name) const;
    // The cameras that draw, in the order they draw: enabled and active, by depth, equal depths in the order
    // they were made. Taps ask them the other way round, the camera drawn on top first.
    void camerasInDrawOrder(std::vector<const SceneObject*>& out) const;
    // Of the cameras that show this layer, the one drawn on top; null when none does.
    const SceneObject* topCameraFor(int layer) const;

    // Copy of src and its children at a world position and rotation. The copy is named
    // src's name + "(Clone)", so a lookup by the original name never finds it.
    SceneObject& clone(const SceneObject& src, const Vec3& position, const Quat& rotation,
                       SceneObject* parent = nullptr);
    // Gone at the end of the frame, with its children.
    void destroy(SceneObject& object);
    // Survives scene loads (root objects only; a child's root is kept).
    void keepAcrossLoads(SceneObject& object);

    // Where a player taps an object: its collider's centre on screen (its position without one), through the
    // highest-depth camera that shows it there and whose press would land on it, else the first that shows it.
    // False when no camera shows it.
    bool tapPoint(const SceneObject& target, Vec2& point) const;

    const std::vector<std::shared_ptr<SceneObject>>& objects() const { return objects_; }
    const std::vector<std::shared_ptr<SceneObject>>& templates() const { return templates_; }

    // Frame phases, called by the engine in order.
    void runStarts();
    void dispatchPointer(const std::vector<struct PointerEvent>& events);
    void runUpdates();
    void runSequences(long long frame, double now);
    // After a scene load: the kept objects' waits count from the new scene clock.
    void rebaseWaits(double by);
    void runAnimations(float dt);
    void runTriggers();
    void endOfFrame();
    // Drops every object that is not kept across loads.
    void clearScene();

    // Activity bookkeeping from SceneObject::setActive.
    void activityChanged(SceneObject& object, bool wasActive);

    // The object a press began on, for the release.
    SceneObject* pressedObject() const { return pressed_.get(); }
    SceneObject* pick(Vec2 screenPoint) const;
    uint64_t nextId() { return nextId_++; }
    // An object (not a template) got a camera or a collider.
    void partAdded(SceneObject& object);
    // Counts changes to local transforms and parents; a world pose computed at the same count still holds.
    uint64_t transformCount() const { return transformCount_; }
    void transformsChanged() { ++transformCount_; }

private:
    friend class SceneObject;
    void wakeTree(SceneObject& object);
    void wakeObject(SceneObject& object);
    void copyTree(const SceneObject& src, SceneObject& dst,
                  std::vector<std::pair<const SceneObject*, SceneObject*>>& map);
    void removeNow(SceneObject& object);
    void collectTree(SceneObject& object, std::vector<SceneObject*>& out);

    Engine* engine_;
    std::vector<std::shared_ptr<SceneObject>> objects_;
    std::vector<std::shared_ptr<SceneObject>> templates_;
    std::vector<SceneObject*> destroyQueue_;
    uint64_t nextId_ = 1;
    uint64_t transformCount_ = 1;
    int unstarted_ = 0;
    int hoverers_ = 0;  // behaviours with hover hooks on live objects
    ObjRef pressed_;
    ObjRef hovered_;
    // Trigger and collider pairs overlapping since the last frame, sorted.
    std::vector<std::pair<uint64_t, uint64_t>> touching_;
    // Scratch lists kept between frames so that a frame allocates nothing.
    std::vector<std::pair<uint64_t, uint64_t>> touchingNow_;
    // A world-space box worked out when first asked for, until forgotten.
    struct LazyBox {
        Vec3 lo, hi;
        bool known = false;
    };
    struct Boxed {
        SceneObject* object;
        LazyBox box;    // the collider's box
        LazyBox reach;  // the cube that holds the box however it turns
    };
    std::vector<Boxed> triggers_, solids_;
    // The enabled, active cameras, highest depth first (ties in creation order).
    mutable std::vector<const SceneObject*> pickCameras_, tapCameras_;
    // Objects with a camera, and with a collider, in creation order: picking and triggers look at these alone.
    std::vector<SceneObject*> cameras_, colliders_;
    std::vector<SceneObject*> removing_;
    std::vector<std::shared_ptr<SceneObject>> keepUntilClean_;
    std::vector<uint64_t> destroyIds_;
    std::vector<SceneObject*> treeScratch_;
    std::vector<std::pair<const SceneObject*, SceneObject*>> cloneMap_;
};

}  // namespace engine
