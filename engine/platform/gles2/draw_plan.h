#pragma once
// Works out what each camera draws, without touching the GPU: cameras in depth order, and for each the
// objects it can see (its culling mask, in front of it, inside its view) back to front. Where a blended
// layer covers the whole view straight over the opaque ground (the water over the pond), it is folded
// into the ground's own opaque draw, so that layer costs no blended pass of its own.
// The desktop renderer draws from the plan; the counting renderer only counts what it would draw.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/services/renderer.h"
#include "engine/platform/gles2/picture_cover.h"
#include "engine/platform/gles2/picture_pages.h"

namespace engine {

class SceneObject;

// Where a picture is drawn from: one of the scene's bound pages (slot 0..kPageSlots-1), or a texture
// of its own (slot -1).
struct PictureLook {
    int slot = -1;
    PagePicture place;
    bool opaque = false;
    Vec2 texels;                          // the picture's size on its page, in texels
    const PictureCover* cover = nullptr;  // where it shows and hides, when known (picture_cover.h)
};
constexpr int kPageSlots = 3;
// How a picture on a page is drawn from the page bound at `slot`.
PictureLook pageLook(const PictureBook& book, const PagePicture& picture, int slot);
// `ownTexture`: the picture is drawn past its edges without repeating, which only a texture of its own
// clamps as the rules say.
using PictureLookup = std::function<PictureLook(const std::string& name, bool ownTexture)>;

struct PlannedItem {
    // Ground: opaque, with the folded layer mixed in; Filler: background the ground leaves bare, likewise;
    // Under: a picture between the ground and the layer, drawn with the layer already over it.
    enum class Kind { Quad, Label, Ground, Filler, Under };
    Kind kind = Kind::Quad;
    const SceneObject* object = nullptr;  // null for a filler
    Vec3 corners[4];                      // quads: bottom-left, bottom-right, top-right, top-left
    float uv[8] = {};
    Color tint;  // straight; a filler's is the camera's background
    PictureLook look;
    bool blend = true;
    bool wrap = false;    // the picture repeats across the quad, wrapped in the shader
    bool shrunk = false;  // drawn smaller than its picture on the page: its mipmaps are sampled
    bool solid = false;   // hides everything under it: a picture's solid part, tinted opaque
};

// The layer folded into the ground: its picture and how a world point maps into it.
struct Overlay {
    PictureLook look;
    Color tint;
    Vec3 origin, right, up;  // its bottom-left corner and full edges
    Vec2 uv0, uvSize;
    bool wrap = false;
    bool shrunk = false;
    Vec2 uvAt(const Vec3& p) const;
};

struct CameraPlan {
    const SceneObject* camera = nullptr;
    int vx = 0, vy = 0, vw = 0, vh = 0;  // viewport in pixels
    float matrix[16] = {};               // world to clip space, column-major
    bool clear = true;
    Color background;
    float pixelsPerUnit = 1;
    bool folded = false;  // ground items carry `overlay`
    Overlay overlay;
    std::vector<PlannedItem> items;
};

// A box in a camera's own x and y, world units from its centre.
struct ViewBox {
    float x0, y0, x1, y1;
    bool overlaps(const ViewBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool covers(const ViewBox& o) const { return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1; }
};

class DrawPlanner {
public:
    // The frame's cameras in drawing order; valid until the next call. Its buffers are kept, so a steady
    // frame allocates nothing.
    std::span<const CameraPlan> plan(const World& world, int widthPx, int heightPx, const PictureLookup& lookup);

private:
    // Moves the cameras whose viewport a later camera paints over entirely past the others; how many remain.
    size_t dropHidden(size_t used);
    struct Sorted {
        float depth;
        int order;
        uint32_t sequence;
        PlannedItem item;
    };
    std::vector<CameraPlan> plans_;
    std::vector<const SceneObject*> cameras_;
    std::vector<Sorted> sorted_;
    std::vector<ViewBox> uncovered_, next_, holes_;
    std::vector<PlannedItem> ground_;
};

// What makes the renderer start a new draw call: another program, blending on or off, or another
// page or picture to sample.
struct BatchKey {
    enum class Program { Sprite, Text, Ground, Under } program = Program::Sprite;
    bool blend = true;
    int slot = -1, layerSlot = -1;  // the page drawn from (ground: and the layer's); -1: `loose`
    std::string loose;              // a picture drawn from a texture of its own
    bool operator==(const BatchKey&) const = default;
};
BatchKey batchKey(const PlannedItem& item, const CameraPlan& camera);
int countDraws(std::span<const CameraPlan> plan);

// Plans every frame as the desktop renderer would and counts its draw calls; for tests and tools
// that run without a GPU. Pictures are placed from the asset generator's page list; with `withCovers`, their
// covers are read from the pages too, as the desktop renderer has them once the game is under way.
class CountingRenderer : public Renderer {
public:
    explicit CountingRenderer(PictureBook book, bool withCovers = false)
        : book_(std::move(book)), covers_(withCovers ? findCovers(book_) : std::vector<SceneCovers>{}) {}
    void draw(const World& world, int widthPx, int heightPx) override;
    int lastDraws() const { return last_; }
    std::span<const CameraPlan> lastPlan() const { return plan_; }

private:
    PictureBook book_;
    std::vector<SceneCovers> covers_;
    int scene_ = -2;
    std::vector<int> pages_;  // the scene's, in slot order
    DrawPlanner planner_;
    std::span<const CameraPlan> plan_;
    int last_ = 0;
};

}  // namespace engine
