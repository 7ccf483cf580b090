#pragma once
// Base of every game behaviour: lifecycle hooks, engine services and owned timed sequences.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/behaviour/fields.h"
#include "engine/core/sequence/frame_pool.h"
#include "engine/core/sequence/pool_allocator.h"
#include "engine/core/sequence/sequence.h"

namespace engine {

class Engine;
class World;
class Random;
class Log;
class Input;
class SettingsStore;
class HttpClient;
class OnScreenKeyboard;
class AdService;

class Behaviour {
public:
    Behaviour() = default;
    // A copy takes the fields only: no owner, no sequences, not started.
    Behaviour(const Behaviour&) {}
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour();

    // Behaviours come from the engine's block pool when there is one (clones), plainly otherwise.
    static void* operator new(std::size_t n) { return FramePool::allocate(nullptr, n); }
    static void* operator new(std::size_t n, FramePool* pool) { return FramePool::allocate(pool, n); }
    static void operator delete(void* p) { FramePool::release(p); }
    static void operator delete(void* p, FramePool*) { FramePool::release(p); }

    virtual const char* className() const = 0;
    virtual std::unique_ptr<Behaviour> clone() const = 0;
    // Public fields, for editor values and dumps.
    virtual void describe(Fields&) {}
    // Calls a public operation by name (scripts and fixtures); false when there is none.
    virtual bool invoke(const std::string& operation, const std::vector<std::string>& args) { return false; }

    // Hooks, in the order the frame calls them (see the frame order in the README).
    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onPress() {}
    virtual void onRelease() {}
    virtual void onHover() {}
    virtual void onHoverEnd() {}
    virtual void onTriggerEnter(SceneObject& other) {}
    // Whether the class has a hover hook: while no object has one, the world skips the hover pick.
    virtual bool hoverHooks() const { return true; }

    SceneObject& object() const { return *object_; }
    bool created() const { return created_; }
    bool started() const { return started_; }

    // Starts a timed sequence owned by this behaviour: it runs now up to its first wait.
    void run(Sequence sequence);
    // Ends every sequence of this behaviour.
    void stopSequences();
    bool hasSequences() const;

protected:
    // The pool a copy of this behaviour comes from: its world's, or none before it has an object.
    FramePool* pool() const;
    Engine& engine() const;
    World& world() const;
    Random& random() const;
    Log& log() const;
    const Input& input() const;
    SettingsStore& settings() const;
    HttpClient& http() const;
    OnScreenKeyboard& keyboard() const;
    AdService& ads() const;
    float deltaTime() const;
    // Seconds since this scene was built (the engine's scene clock).
    double elapsed() const;

    // Active object by name; logs once and returns null when there is none.
    SceneObject* find(const std::string& name) const;
    // Same without the log line, for lookups that may miss.
    SceneObject* tryFind(const std::string& name) const;
    // Behaviour of class T on the named active object; logs once when missing.
    template <class T>
    T* findBehaviour(const std::string& name) const {
        SceneObject* o = find(name);
        T* b = o ? o->behaviour<T>() : nullptr;
        if (o && !b) missing(name + " has no " + typeid(T).name());
        return b;
    }
    // Logs a content mistake once, with the behaviour's class and object.
    void missing(const std::string& what) const;

    static SecondsAwait seconds(double s) { return SecondsAwait{s}; }
    static FrameAwait nextFrame() { return FrameAwait{}; }

private:
    friend class World;
    friend class SceneObject;
    friend struct SecondsAwait;
    friend struct FrameAwait;
    friend struct HttpAwait;
    friend struct Sequence::promise_type;
    void resumeReady(long long frame, double now);
    // The scene clock starts again at 0: waits begun before keep their remaining time.
    void rebaseWaits(double by);
    void destroySequences();

    SceneObject* object_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    using Sequences = std::vector<Sequence::Handle, PoolAllocator<Sequence::Handle>>;
    Sequences sequences_;
    bool finishedSome_ = false;  // a sequence ended or was stopped: sweep the list
protected:
    // False for a class that leaves onUpdate to the base: the frame does not call it.
    bool updates_ = true;
};

// Gives a behaviour class its name and copy.
template <class T>
class BehaviourOf : public Behaviour {
public:
    const char* className() const override { return T::kClassName; }
    std::unique_ptr<Behaviour> clone() const override {
        return std::unique_ptr<Behaviour>(new (pool()) T(static_cast<const T&>(*this)));
    }
    // A hook left to the base keeps the base's member type.
    bool hoverHooks() const override {
        return !std::is_same_v<decltype(&T::onHover), void (Behaviour::*)()> ||
               !std::is_same_v<decltype(&T::onHoverEnd), void (Behaviour::*)()>;
    }

protected:
    BehaviourOf() { updates_ = ownsUpdate(); }
    BehaviourOf(const BehaviourOf& other) : Behaviour(other) { updates_ = ownsUpdate(); }

private:
    static constexpr bool ownsUpdate() { return !std::is_same_v<decltype(&T::onUpdate), void (Behaviour::*)()>; }
};

}  // namespace engine
