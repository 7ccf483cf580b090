#pragma once
// The parts a scene object can carry besides behaviours: looks, text, camera, collider, sound, animation.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/scene/shared_text.h"
#include "engine/core/sequence/pool_allocator.h"

namespace engine {

class FramePool;
class SceneObject;

// Colour, main texture and its offset and scale ("_MainTex").
struct Material {
    SharedText name;
    Color color;
    SharedText texture;
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
    // The name of this material's own copies, name + " (Instance)", made for the first copy and shared by
    // every copy after.
    const SharedText& instanceName();
    // Makes that name, and the one the copies' own copies take, now (the scene loader, so that no copy
    // made in play makes a text).
    void nameCopies();

private:
    friend class MeshRenderer;
    SharedText instanceName_, instanceOf_, copyInstanceName_;
};

// Draws a flat quad (or sprite) in the object's local XY plane, centred on it.
class MeshRenderer {
public:
    MeshRenderer() = default;
    // A copy shares the material, as a fresh renderer would; its own instance comes on first use.
    MeshRenderer(const MeshRenderer& o)
        : size(o.size), order(o.order), enabled(o.enabled), sprite(o.sprite), spriteName(o.spriteName),
          shared_(o.shared_), pool_(o.pool_) {}
    MeshRenderer& operator=(const MeshRenderer&) = delete;
    Vec2 size{1, 1};  // local units before the object's scale
    int order = 0;    // ties in depth are drawn by order, then creation
    bool enabled = true;
    bool sprite = false;  // a sprite renderer: the picture is `sprite` rather than the material's texture
    SharedText spriteName;

    // Shared material: every renderer that shares it shows the same change.
    Material& sharedMaterial() { return *shared_; }
    const Material& sharedMaterial() const { return *shared_; }
    // Own instance, made on first use, like a per-object copy.
    Material& material();
    void setSharedMaterial(std::shared_ptr<Material> m) {
        shared_ = std::move(m);
        instanced_ = false;
    }
    const std::shared_ptr<Material>& sharedPtr() const { return shared_; }
    // The picture this renderer shows now.
    const std::string& shownTexture() const { return sprite ? spriteName.str() : shared_->texture.str(); }

private:
    friend class SceneObject;
    std::shared_ptr<Material> shared_ = std::make_shared<Material>();
    bool instanced_ = false;
    FramePool* pool_ = nullptr;  // where an own instance comes from: the world's pool, once on an object
};

enum class TextAlign { Left, Center, Right };

// A text label in the world: line height in world units, UTF-8 text.
struct TextLabel {
    std::string text;
    float size = 0.5f;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    float lineSpacing = 1.0f;  // multiple of size between baselines
    bool anchorTop = false;    // true: the first line hangs below the origin; false: the block is centred
    int order = 10;
    bool bold = false;
    Color outline{0, 0, 0, 0};  // alpha 0: no outline
};

// Orthographic camera; looks along its object's forward (+z) axis with its up (+y) axis up.
struct Camera {
    float size = 5;             // half the view height in world units
    Rect viewport{0, 0, 1, 1};  // normalised screen rectangle, origin bottom-left
    float depth = 0;            // cameras draw in increasing depth, later ones on top
    bool clearColor = true;     // false: keeps what earlier cameras drew
    Color background{0.2f, 0.5f, 0.6f, 1};
    unsigned cullingMask = 0xFFFFFFFFu;
    bool enabled = true;
    // Whether it shows objects of this layer, and takes their taps: a layer outside 0..31 it never does.
    bool sees(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u); }
};

// Box collider in local units; a trigger reports overlaps instead of taking presses.
struct Collider {
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 0.1f};
    bool trigger = false;
    bool enabled = true;
};

// A sound source: the sound plays through the engine's audio at the master volume.
struct AudioSource {
    SharedText clip;
    float volume = 1;
    bool loop = false;
    bool playOnStart = false;
};

// One key of a clip: absolute local values at time t; unset tracks are left alone.
struct AnimationKey {
    float t = 0;
    std::optional<Vec3> position;
    std::optional<Vec3> euler;
    std::optional<Vec3> scale;
    std::optional<SharedText> texture;
    std::optional<Color> color;
};

struct AnimationClip {
    float length = 1;
    bool loop = false;
    std::vector<AnimationKey> keys;
};

// Named clips, each played at a speed of its own; several may play at once. The clips are content, shared
// by the copies of an animation (a clone copies no keys); speeds and what plays are each copy's own.
class Animation {
public:
    using Clips = std::map<std::string, AnimationClip, std::less<>>;
    SharedText defaultClip;
    bool playOnStart = false;

    struct Playing {
        const std::string* clip;  // its name, as the clips hold it
        float time = 0;
        const std::string& name() const { return *clip; }
    };
    using PlayingList = std::vector<Playing, PoolAllocator<Playing>>;

    const Clips& clips() const;
    // Also stops every clip and forgets the speeds set.
    void setClips(Clips clips);
    void play(const std::string& name);
    void play() {
        if (!defaultClip.empty()) play(defaultClip);
    }
    void stop() { playing_.clear(); }
    // A clip the animation does not have keeps no speed.
    void setSpeed(const std::string& name, float speed);
    float speed(const std::string& name) const;
    bool isPlaying(const std::string& name) const;
    const PlayingList& playing() const { return playing_; }
    PlayingList& playingMutable() { return playing_; }

private:
    friend class SceneObject;  // hands over the world's pool
    void usePool(FramePool* pool);
    struct Speed {
        const std::string* clip;
        float speed;
    };
    std::shared_ptr<const Clips> clips_;
    PlayingList playing_;
    std::vector<Speed, PoolAllocator<Speed>> speeds_;
};

}  // namespace engine
