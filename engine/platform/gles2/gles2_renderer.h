#pragma once
// Draws the world through OpenGL ES 2: each camera's view of the textured quads, sprites and labels,
// back to front (see draw_plan.h). A scene's pictures come from the texture pages the asset generator
// packed, all bound at once, so a camera is one or two draw calls; pictures that are on no page are
// loaded one by one. Then the screen overlay (ad banner, keyboard panel).
// Does not create the GL context: the window makes it current before the renderer is built.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/scene/camera_math.h"
#include "engine/core/scene/world.h"
#include "engine/core/services/renderer.h"
#include "engine/platform/assets/asset_manifest.h"
#include "engine/platform/gles2/draw_plan.h"
#include "engine/platform/gles2/picture_pages.h"
#include "engine/platform/gles2/scene_sharp_copies.h"
#ifndef __EMSCRIPTEN__
#include "engine/platform/gles2/page_prefetch.h"
#endif
#include "engine/platform/gles2/seam_cut.h"
#include "engine/platform/once_log.h"
#include "engine/platform/overlay/screen_overlay.h"
#include "engine/platform/stb_text/stb_text.h"

namespace engine {

struct Gles2RendererDesc {
    std::string assetDir;    // the pictures
    std::string contentDir;  // may hold the asset manifest
    std::string fontDir;     // empty: $FROG_FONT_DIR, then the build's font pieces
    // Where set, scene `firstScene`'s pages upload on a thread through a context sharing this one's
    // textures, while the shaders build here: `enterUploads` makes that context current on the thread,
    // `leaveUploads` lets it go. The scene's first draw waits for them, so its pictures are on the GPU
    // before its first frame as always.
    int firstScene = -1;
    std::function<void()> enterUploads = {}, leaveUploads = {};
    PieceFetcher fontPieces = {};  // brings a font piece that is not in fontDir yet (the phone page)
    // Pictures drawn only where they show and the ground left out under their solid parts (picture_cover.h),
    // once their covers are worked out on a thread after the first frame; the same pixels either way.
    bool covers = true;
};

class Gles2Renderer : public Renderer {
public:
    explicit Gles2Renderer(Gles2RendererDesc desc);
    ~Gles2Renderer() override;
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    // False when the shaders did not build; draw calls then do nothing.
    bool ok() const { return programs_[kSprite].id != 0; }
    const std::string& error() const { return error_; }
    void setLogSink(OnceLog::Sink sink) { log_.setSink(std::move(sink)); }

    void draw(const World& world, int widthPx, int heightPx) override;
    // Over everything the cameras drew, in screen pixels.
    void drawOverlay(const ScreenOverlay& overlay, int widthPx, int heightPx);
    // The world, then the overlay over it: the same pixels, but a plain black shade over the whole screen
    // (the keyboard panel's) darkens what lies under it as that is drawn, instead of a pass of its own.
    void drawFrame(const World& world, const ScreenOverlay& overlay, int widthPx, int heightPx);
    // The frame drawn so far, RGBA rows top first.
    std::vector<uint8_t> readPixels(int widthPx, int heightPx) const;

    // Reads the scene's pages and its pictures of their own again at the next draw: their files have
    // changed (pictures that arrived after the first frame).
    void reloadPictures();

    // Waits for the first scene's pages uploading on their thread (the first draw does too), so that the
    // context they upload through can go.
    void finishUploads() { finishAhead(); }
    // Waits for the pictures' covers, worked out on a thread after the first frame (at once if asked first).
    void waitForCovers();

    StbText& text() { return text_; }
    const AssetManifest& manifest() const { return manifest_; }

private:
    enum { kSprite = 0, kText = 1, kGround = 2, kUnder = 3, kPrograms = 4 };
    // Texture units: the scene's pages, then the glyphs, then a picture of its own.
    // Then the scene's sharp copies (sharp_copy.h), one unit each.
    enum { kGlyphUnit = kPageSlots, kLooseUnit = kPageSlots + 1, kSharpUnit = kPageSlots + 2 };
    struct Program {
        unsigned id = 0;
        int uProjection = -1, uPage = -1, uBase = -1, uLayer = -1;
        uint64_t projectionVersion = 0;
    };
    // What the queued quads are drawn with; a change is a new draw call.
    struct Batch {
        int program = -1;
        bool blend = true;
        int slot = -1, layerSlot = -1;  // page slots sampled; -1 the loose unit
        unsigned loose = 0;             // texture on the loose unit, 0 when none is needed
        bool operator==(const Batch&) const = default;
    };
    struct Texture {
        unsigned id = 0;
        int width = 1, height = 1;
        bool opaque = false;  // every pixel fully covered
    };
    struct Vertex {
        float x, y, z;
        float u, v;
        float rx, ry, rw, rh;  // the picture's rectangle on its page
        float r, g, b, a;
        float or_, og, ob, oa;  // text outline
        float wrap, soft, outlineEdge, unused;
    };
    struct GroundVertex {
        float x, y, z;
        float u, v, u2, v2;
        float rx, ry, rw, rh;
        float r2x, r2y, r2w, r2h;
        float r, g, b, a;
        float r2, g2, b2, a2;
        float wrap, wrap2, unused, unused2;
    };
    struct Frame {
        Vec3 origin, right, up;  // world placement of a drawn quad's local axes, already scaled
    };

    const Texture& texture(const std::string& name);
    PictureLook look(const std::string& name, bool ownTexture);
    // Starts working out the covers after the first frame, and takes them once they are there.
    void takeCovers(bool wait);
    // Uploads the pages of the scene about to be drawn, once the previous scene's have gone.
    void usePages(int scene);
    // Frees the pages scenePages_ does not name and the sharp copies, and makes sure the driver lets them go.
    void letGoOfLastScene();
    // One page into the texture bound to the active unit; false when its file is not the page listed.
    bool uploadPage(const PageFile& file);
    void pageFailed(int index, unsigned id);
    // The scene's sharp copies (sharp_copy.h), bound to their units once its pages are up, made then
    // unless the upload thread made them.
    void makeSharpCopies(int scene);
    // Texture names for the scene's copies, made in this context.
    std::vector<std::pair<std::string, unsigned>> newSharpCopies(int scene);
    // The copies' texels, from the scene's page files (scene_sharp_copies.h); touches no GL, so that it
    // can run beside an upload.
    std::vector<SharpTexels> sharpTexels(int scene, const std::vector<std::pair<std::string, unsigned>>& copies) const;
    // Uploads them, in the current context; false when one had nothing to upload.
    bool fillSharpCopies(const std::vector<std::pair<std::string, unsigned>>& copies,
                         const std::vector<SharpTexels>& doubled) const;
    void uploadAhead(int scene, std::function<void()> enter, std::function<void()> leave);
    // Waits for uploadAhead's thread and takes its pages.
    void finishAhead();
    bool build(Program& out, const char* vertexShader, const char* fragmentShader, const char* const* attributes,
               int attributeCount);
    // Starts a new batch when the program, blending or loose picture changes or the batch is full.
    void bindForBatch(const Batch& batch);
    void flush();
    // Samples the page on `slot` with or without its mipmaps, when it has them.
    void useMipmaps(int slot, bool on);
    void pushQuad(const Vec3 corners[4], const float uv[8], Color color, const PictureLook& look, bool wrap = false);
    void pushText(const Vec3 corners[4], const float uv[8], Color color, Color outline, float soft, float outlineEdge);
    void drawItem(const PlannedItem& it, const CameraPlan& cam);
    void drawGround(const PlannedItem& it, const CameraPlan& cam);
    void drawLabelItem(const SceneObject& o, float pixelsPerUnit);
    // The glyphs the frame's labels lack, worked out together before the first is drawn.
    void prepareLabels(std::span<const CameraPlan> plan);
    void drawText(std::string_view text, const TextLayoutParams& p, const Frame& f, Color color, Color outline,
                  float linePixels);
    void uploadAtlas();
    void drawOverlay(const ScreenOverlay& overlay, int widthPx, int heightPx, bool shadesFolded);
    void setProjection(const float m[16]);

    Gles2RendererDesc desc_;
    OnceLog log_{"renderer"};
    std::string error_;
    AssetManifest manifest_;
    PictureBook book_;
    StbText text_;
    Program programs_[kPrograms];
    Batch batch_;
    float projection_[16] = {};
    uint64_t projectionVersion_ = 1;
    unsigned vbo_ = 0, ibo_ = 0;
    unsigned atlasTexture_ = 0;
    uint64_t atlasVersion_ = 0;
    int atlasUploadedSize_ = 0;
    Texture white_;
    std::unordered_map<std::string, Texture> textures_;
    int scene_ = -2;               // the scene whose pages are bound
    std::vector<int> scenePages_;  // page index per slot
    std::unordered_map<int, unsigned> pageTextures_;
    std::unordered_map<std::string, int> sharpUnits_;  // picture -> the unit its sharp copy is bound to
    std::vector<unsigned> sharpTextures_;
    std::thread ahead_;
    std::vector<std::pair<int, unsigned>> aheadPages_;  // page and texture, as handed to the thread
    std::vector<std::pair<int, unsigned>> aheadDone_;  // the same, texture 0 where it failed; the thread's until joined
    std::vector<std::pair<std::string, unsigned>> aheadSharp_;  // sharp copies handed to the thread
    int aheadSharpScene_ = -1;  // the scene the thread filled aheadSharp_ for, -1 if none; its until joined
#ifndef __EMSCRIPTEN__
    PagePrefetch prefetch_;  // the other scenes' page files, into the file cache while this one plays
#endif
#ifndef __EMSCRIPTEN__
    std::future<std::vector<SceneCovers>> coversAhead_;
    bool coversAsked_ = false;
#endif
    std::vector<SceneCovers> covers_;  // by scene, once worked out
    int draws_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<GroundVertex> groundVertices_;
    unsigned boundLoose_ = 0;
    DrawPlanner planner_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<StbText::Request> labels_;
    std::vector<GroundPiece> pieces_;
    SeamCuts seamCuts_;
    // Whether the queued batch draws a picture smaller than itself: from its page, from the layer's page.
    bool shrunk_[2] = {false, false};
    int slotMips_[kPageSlots] = {-1, -1, -1};
    // What every colour drawn now is scaled by, for the shades over it (drawFrame); the overlay's items' own.
    float dim_ = 1;
    std::vector<float> itemDims_;  // each page slot's filter: with mipmaps 1, without 0, unknown -1
};

}  // namespace engine
