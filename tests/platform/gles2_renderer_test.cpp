// Draws small worlds into a hidden window and reads the pixels back; runs under Xvfb.
#include "engine/platform/gles2/gles2_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/platform/gles2/png_writer.h"
#include "engine/platform/glfw/glfw_window.h"
#include "engine/platform/overlay/screen_overlay.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kSize = 64;
using engine::Color;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "(" << c.r << "," << c.g << "," << c.b << ")"; }

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kGrey{51, 51, 51};

// A one-level page file as the asset generator writes it: RGBA texels, premultiplied, rows bottom first.
void writePageFile(const std::filesystem::path& file, int w, int h, const std::vector<uint8_t>& texels) {
    std::ofstream f(file, std::ios::binary);
    f << "FPMA";
    for (uint32_t v : {1u, uint32_t(w), uint32_t(h), 1u})
        for (int i = 0; i < 4; ++i) f.put(static_cast<char>(v >> (8 * i)));
    f.write(reinterpret_cast<const char*>(texels.data()), static_cast<std::streamsize>(texels.size()));
}

// The same two pictures on one texture page, laid out as the asset generator does: each in a one-texel
// border copied from its edge (from its opposite edge for the repeating one), rows bottom first.
void writePage(const std::filesystem::path& dir, const std::vector<uint8_t>& updown,
               const std::vector<uint8_t>& halves) {
    const int w = 12, h = 6;
    std::vector<uint8_t> page(w * h * 4);
    auto put = [&](const std::vector<uint8_t>& pic, int left, bool repeat) {
        for (int y = -1; y < 5; ++y)
            for (int x = -1; x < 5; ++x) {
                int sx = repeat ? (x + 4) % 4 : std::clamp(x, 0, 3), sy = repeat ? (y + 4) % 4 : std::clamp(y, 0, 3);
                const uint8_t* src = &pic[static_cast<size_t>(sy * 4 + sx) * 4];
                std::copy(src, src + 4, &page[static_cast<size_t>((h - 2 - y) * w + left + 1 + x) * 4]);
            }
    };
    put(updown, 0, false);
    put(halves, 6, true);
    writePageFile(dir / "page.pma", w, h, page);
    std::ofstream(dir / "atlas.json") << R"({"pages": [{"file": "page.pma", "width": 12, "height": 6, "levels": 1}],
        "scenes": [[{"name": "updown", "page": 0, "x": 1, "y": 1, "w": 4, "h": 4, "repeat": false, "opaque": true},
                    {"name": "halves", "page": 0, "x": 7, "y": 1, "w": 4, "h": 4, "repeat": true, "opaque": true}]]})";
}

// A folder of pictures with their manifest: "updown" is red above blue, "halves" green left of black.
// With `paged`, they are also on a texture page for scene 0.
std::string writeAssets(const std::filesystem::path& dir, bool paged) {
    std::filesystem::create_directories(dir);
    std::vector<uint8_t> updown(4 * 4 * 4), halves(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* u = &updown[(y * 4 + x) * 4];
            uint8_t* h = &halves[(y * 4 + x) * 4];
            // Rows are written top first, as in any picture file.
            u[0] = y < 2 ? 255 : 0, u[1] = 0, u[2] = y < 2 ? 0 : 255, u[3] = 255;
            h[0] = 0, h[1] = x < 2 ? 255 : 0, h[2] = 0, h[3] = 255;
        }
    engine::writePng((dir / "updown.png").string(), 4, 4, updown);
    engine::writePng((dir / "halves.png").string(), 4, 4, halves);
    std::ofstream(dir / "assets.json") << R"({"textures": [
        {"name": "updown", "file": "updown.png", "width": 4, "height": 4, "repeat": false},
        {"name": "halves", "file": "halves.png", "width": 4, "height": 4, "repeat": true}], "sounds": []})";
    if (paged) writePage(dir, updown, halves);
    return dir.string();
}

class Gles2RendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = new engine::GlfwWindow({kSize, kSize, "test", false, false, false});
        if (!window_->ok()) return;
        folder_ = new frogtest::TempDir("frog-gl");
        std::string dir = writeAssets(*folder_ / "plain", false), pagedDir = writeAssets(*folder_ / "paged", true);
        renderer_ = new engine::Gles2Renderer({dir, dir, {}});
        renderer_->setLogSink([](const std::string&) {});
        pagedRenderer_ = new engine::Gles2Renderer({pagedDir, pagedDir, {}});
        pagedRenderer_->setLogSink([](const std::string&) {});
        // Every test draws with the pictures' covers, not with them from whichever frame they arrive.
        renderer_->waitForCovers();
        pagedRenderer_->waitForCovers();
    }
    static void TearDownTestSuite() {
        delete pagedRenderer_;
        delete renderer_;
        delete window_;
        delete folder_;
    }
    void SetUp() override {
        ASSERT_TRUE(window_->ok()) << window_->error();
        ASSERT_TRUE(renderer_->ok()) << renderer_->error();
        ASSERT_EQ(window_->framebufferSize().width, kSize);
        engine_ = std::make_unique<engine::Engine>(registry_, nullptr, engine::Services{}, 1);
    }
    engine::World& world() { return engine_->world(); }
    // Draws through the renderer whose pictures are on a texture page (or another one), in an empty scene 0.
    void drawFromPages(engine::Gles2Renderer* through = nullptr) {
        drawing_ = through ? through : pagedRenderer_;
        engine_ = std::make_unique<engine::Engine>(
            registry_, [](engine::World&, int) { return true; }, engine::Services{}, 1);
        engine_->boot(0);
    }

    // A camera at z = -10 looking along +z (or turned by euler), 1 unit half height, grey.
    engine::SceneObject& camera(engine::Vec3 euler = {}, engine::Vec3 at = {0, 0, -10}) {
        auto& o = world().create("camera");
        o.setLocalPosition(at);
        o.setLocalEuler(euler);
        auto& c = o.addCamera();
        c.size = 1;
        c.background = {0.2f, 0.2f, 0.2f, 1};
        return o;
    }
    engine::SceneObject& quad(Color color, engine::Vec3 at, engine::Vec2 size, std::string texture = {}) {
        auto& o = world().create("quad");
        o.setLocalPosition(at);
        auto& r = o.addRenderer();
        r.size = size;
        r.sharedMaterial().color = color;
        r.sharedMaterial().texture = std::move(texture);
        return o;
    }
    // Pixel at x, y counted from the top-left.
    Rgb pixel(int x, int y) {
        drawing_->draw(world(), kSize, kSize);
        auto p = drawing_->readPixels(kSize, kSize);
        const uint8_t* c = &p[static_cast<size_t>(y * kSize + x) * 4];
        return {c[0], c[1], c[2]};
    }

    static frogtest::TempDir* folder_;
    static engine::GlfwWindow* window_;
    static engine::Gles2Renderer* renderer_;
    static engine::Gles2Renderer* pagedRenderer_;
    engine::Gles2Renderer* drawing_ = renderer_;
    engine::Registry registry_;
    std::unique_ptr<engine::Engine> engine_;
};
frogtest::TempDir* Gles2RendererTest::folder_ = nullptr;
engine::GlfwWindow* Gles2RendererTest::window_ = nullptr;
engine::Gles2Renderer* Gles2RendererTest::renderer_ = nullptr;
engine::Gles2Renderer* Gles2RendererTest::pagedRenderer_ = nullptr;

}  // namespace

TEST_F(Gles2RendererTest, aCameraTurnedAroundShowsPlusXOnTheLeft) {
    struct Case {
        engine::Vec3 euler, at;
        Rgb left, right;
    };
    for (const auto& c :
         std::initializer_list<Case>{{{0, 0, 0}, {0, 0, -10}, kGrey, kRed}, {{0, 180, 0}, {0, 0, 10}, kRed, kGrey}}) {
        SCOPED_TRACE(c.euler.y);
        engine_ = std::make_unique<engine::Engine>(registry_, nullptr, engine::Services{}, 1);
        camera(c.euler, c.at);
        quad({1, 0, 0, 1}, {0.5f, 0, 0}, {0.5f, 0.5f});
        EXPECT_EQ(pixel(kSize / 4, kSize / 2), c.left);
        EXPECT_EQ(pixel(kSize * 3 / 4, kSize / 2), c.right);
    }
}

TEST_F(Gles2RendererTest, nearerQuadsCoverFartherOnesAndTiesGoByOrderThenCreation) {
    struct Case {
        float zFirst;
        int orderFirst;
        float zSecond;
        int orderSecond;
        Rgb seen;
    };
    for (const auto& c : std::initializer_list<Case>{{0, 0, 1, 0, kRed},
                                                     {1, 0, 0, 0, kGreen},
                                                     {0, 1, 0, 0, kRed},
                                                     {0, 0, 0, 1, kGreen},
                                                     {0, 0, 0, 0, kGreen}}) {
        SCOPED_TRACE(testing::Message() << c.zFirst << " " << c.orderFirst << " " << c.zSecond << " " << c.orderSecond);
        engine_ = std::make_unique<engine::Engine>(registry_, nullptr, engine::Services{}, 1);
        camera();
        quad({1, 0, 0, 1}, {0, 0, c.zFirst}, {1, 1}).renderer()->order = c.orderFirst;
        quad({0, 1, 0, 1}, {0, 0, c.zSecond}, {1, 1}).renderer()->order = c.orderSecond;
        EXPECT_EQ(pixel(kSize / 2, kSize / 2), c.seen);
    }
}

TEST_F(Gles2RendererTest, picturesStandUprightRepeatAndFallBackToTintedWhite) {
    for (bool paged : {false, true}) {
        SCOPED_TRACE(paged ? "from a texture page" : "each from a texture of its own");
        if (paged) drawFromPages();
        camera();
        auto& shown = quad({1, 1, 1, 1}, {0, 0, 0}, {2, 2}, "updown");
        EXPECT_EQ(pixel(kSize / 2, 4), kRed);
        EXPECT_EQ(pixel(kSize / 2, kSize - 4), kBlue);
        auto& m = shown.renderer()->material();
        m.offset = {0, 0.5f};  // past the top of a picture that does not repeat: its top row stretches
        EXPECT_EQ(pixel(kSize / 2, kSize / 4), kRed);
        m.offset = {0, 0};

        m.texture = "halves";
        // Sampled between texel centres, away from the linear blend at the halves' border.
        EXPECT_EQ(pixel(16, kSize / 2), kGreen);
        m.offset = {0.5f, 0};  // half a picture across: the black half now shows on the left
        EXPECT_EQ(pixel(16, kSize / 2), (Rgb{0, 0, 0}));
        m.offset = {0, 0};
        m.scale = {2, 1};  // twice across: green, black, green, black
        EXPECT_EQ(pixel(kSize / 2 + 4, kSize / 2), kGreen);
        m.offset = {3, 0};  // whole copies further on change nothing
        EXPECT_EQ(pixel(kSize / 2 + 4, kSize / 2), kGreen);

        m.texture = "no_such_picture";
        m.color = {0, 0, 1, 1};
        EXPECT_EQ(pixel(kSize / 2, kSize / 2), kBlue);
    }
}

TEST_F(Gles2RendererTest, aLayerOverTheWholeViewMixesIntoTheOpaqueGroundAsBlendingWould) {
    drawFromPages();
    auto& cam = camera();
    cam.camera()->background = {0, 0, 1, 1};
    // Ground: "halves" over the left half of the view only; the right half is the cleared background.
    quad({1, 1, 1, 1}, {-0.5f, 0, 1}, {1, 2}, "halves");
    auto& layer = quad({1, 1, 1, 0.5f}, {0, 0, 0}, {4, 4}, "halves");
    // Between the centres of the two green columns only, so the layer is plain green everywhere.
    layer.renderer()->material().scale = {0.25f, 0.25f};
    layer.renderer()->material().offset = {0.125f, 0.125f};
    // Half green over green, over black, and over the blue background.
    EXPECT_EQ(pixel(8, kSize / 2), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixel(24, kSize / 2), (Rgb{0, 128, 0}));
    EXPECT_EQ(pixel(kSize - 8, kSize / 2), (Rgb{0, 128, 128}));
    // A half-clear red picture between them, over the green: the layer goes over it too.
    quad({1, 1, 1, 0.5f}, {-0.5f, 0.5f, 0.5f}, {1, 1}, "updown");
    Rgb under = pixel(8, 8);
    EXPECT_NEAR(under.r, 64, 2);
    EXPECT_NEAR(under.g, 191, 2);
    EXPECT_EQ(under.b, 0);
}

TEST_F(Gles2RendererTest, aRepeatingLayerOverTheGroundShowsEveryCopy) {
    drawFromPages();
    camera();
    // Ground: "updown", red above blue; the layer: "halves" at half strength, twice across the view,
    // once turned around, so that its copies run green, black, green, black in both cases.
    quad({1, 1, 1, 1}, {0, 0, 1}, {2, 2}, "updown");
    auto& layer = quad({1, 1, 1, 0.5f}, {0, 0, 0}, {2, 2}, "halves");
    layer.renderer()->material().scale = {2, 1};
    for (float turn : {0.0f, 180.0f}) {
        SCOPED_TRACE(turn);
        layer.setLocalEuler({0, turn, 0});
        layer.renderer()->material().offset = {turn > 0 ? 0.5f : 0.0f, 0};
        for (int x : {8, 40}) EXPECT_EQ(pixel(x, 8), (Rgb{128, 128, 0})) << x;
        for (int x : {24, 56}) EXPECT_EQ(pixel(x, 8), (Rgb{128, 0, 0})) << x;
        EXPECT_EQ(pixel(40, kSize - 8), (Rgb{0, 128, 128}));
    }
}

TEST_F(Gles2RendererTest, camerasDrawInDepthOrderIntoTheirViewportsAndSkipMaskedLayers) {
    auto& back = camera();
    back.camera()->background = {1, 0, 0, 1};
    auto& front = camera();
    front.camera()->depth = 1;
    front.camera()->clearColor = false;
    front.camera()->viewport = {0, 0, 0.5f, 1};
    front.camera()->cullingMask = ~(1u << 3);
    back.camera()->cullingMask = 1u << 3;
    // Layer 0: only the front camera (left half) draws it; layer 3: only the back one.
    quad({0, 1, 0, 1}, {0, 0, 0}, {4, 4});
    quad({0, 0, 1, 1}, {0, -1, 0}, {4, 0.5f}).layer = 3;
    EXPECT_EQ(pixel(4, 4), kGreen);
    EXPECT_EQ(pixel(kSize - 4, 4), kRed);
    EXPECT_EQ(pixel(kSize - 4, kSize - 4), kBlue);
    EXPECT_EQ(pixel(4, kSize - 4), kGreen);  // drawn over the blue band by the later camera
}

TEST_F(Gles2RendererTest, labelsDrawLatinAndHangulWithAnOutline) {
    camera();
    auto& o = world().create("label");
    auto& l = o.addLabel();
    l.text = "개";
    l.size = 1.6f;
    l.color = {1, 1, 1, 1};
    l.outline = {0, 0, 1, 1};
    renderer_->draw(world(), kSize, kSize);
    auto p = renderer_->readPixels(kSize, kSize);
    int white = 0, blue = 0;
    for (size_t i = 0; i < p.size(); i += 4) {
        white += p[i] > 240 && p[i + 1] > 240 && p[i + 2] > 240;
        blue += p[i] < 20 && p[i + 1] < 20 && p[i + 2] > 240;
    }
    EXPECT_GT(white, 50);
    EXPECT_GT(blue, 20);
}

// The keyboard panel's shade, a plain black quad over the whole screen, is not a pass of its own in drawFrame:
// what lies under it is drawn darker as it goes. The pixels are those of drawing it over everything.
TEST_F(Gles2RendererTest, aShadeOverTheWholeScreenFoldedIntoWhatItCoversGivesTheSamePixels) {
    camera();
    quad({1, 0.5f, 0, 1}, {-0.4f, 0, 0}, {1, 2});
    quad({0, 0.3f, 1, 0.6f}, {0.3f, 0, -0.5f}, {1.2f, 1}, "updown");
    auto& label = world().create("label");
    auto& l = label.addLabel();
    l.text = "Ab";
    l.size = 0.8f;
    l.outline = {1, 1, 0, 1};
    engine::ScreenOverlay overlay;
    overlay.quad({4, 4, 30, 10}, "halves", {1, 1, 1, 0.8f});
    overlay.quad({0, 0, kSize, kSize}, "", {0, 0, 0, 0.45f});
    overlay.quad({8, 40, 20, 12}, "", {0.2f, 0.9f, 0.3f, 1});
    overlay.text("OK", 40, 50, 12, {1, 1, 1, 1}, engine::TextAlign::Center, true);
    renderer_->draw(world(), kSize, kSize);
    renderer_->drawOverlay(overlay, kSize, kSize);
    auto drawnOver = renderer_->readPixels(kSize, kSize);
    renderer_->drawFrame(world(), overlay, kSize, kSize);
    auto folded = renderer_->readPixels(kSize, kSize);
    int largest = 0;
    for (size_t i = 0; i < folded.size(); ++i) largest = std::max(largest, std::abs(folded[i] - drawnOver[i]));
    EXPECT_LE(largest, 2);
    // And it did darken: the orange quad's red is about 55% of full.
    EXPECT_NEAR(folded[static_cast<size_t>(kSize / 2 * kSize + kSize / 4) * 4], 140, 6);
}

// Drawn cell by cell where it shows, with the ground left out under its solid middle, a picture gives the
// pixels it gave drawn whole: on a pond it covers, beside itself turned, at its own size and a little smaller.
TEST_F(Gles2RendererTest, picturesDrawnByTheirCoversShowTheSamePixels) {
    frogtest::TempDir folder("frog-gl-covers");
    const std::filesystem::path dir = folder.path();
    // A 96 x 96 page: an opaque pond on the left half-page, a badge (clear edge, soft ring, opaque middle) on
    // the right, 48 texels each and rows bottom first.
    const int w = 96, h = 48;
    std::vector<uint8_t> page(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* t = &page[(size_t(y) * w + x) * 4];
            if (x < 48) {
                t[0] = uint8_t(x * 5), t[1] = uint8_t(120 + y), t[2] = uint8_t(200 - 3 * y), t[3] = 255;
                continue;
            }
            float d = std::hypot(x - 72 + 0.5f, y - 24 + 0.5f);
            uint8_t a = d < 14 ? 255 : d < 20 ? uint8_t(255 * (20 - d) / 6) : 0;
            // Premultiplied, as the asset generator writes pages.
            t[0] = uint8_t(250 * a / 255), t[1] = uint8_t((x * 3 % 200) * a / 255), t[2] = uint8_t(40 * a / 255),
            t[3] = a;
        }
    writePageFile(dir / "page.pma", w, h, page);
    std::ofstream(dir / "atlas.json") << R"({"pages": [{"file": "page.pma", "width": 96, "height": 48, "levels": 1}],
        "scenes": [[{"name": "pond", "page": 0, "x": 0, "y": 0, "w": 48, "h": 48, "opaque": true},
                    {"name": "badge", "page": 0, "x": 48, "y": 0, "w": 48, "h": 48}]]})";
    std::ofstream(dir / "assets.json") << R"({"textures": [], "sounds": []})";
    std::vector<std::vector<uint8_t>> shots;
    for (bool covers : {false, true}) {
        SCOPED_TRACE(covers ? "by cover" : "whole");
        engine::Gles2RendererDesc desc{dir.string(), dir.string(), {}};
        desc.covers = covers;
        engine::Gles2Renderer r(desc);
        r.setLogSink([](const std::string& line) { ADD_FAILURE() << line; });
        r.waitForCovers();
        drawFromPages(&r);
        camera();
        quad({1, 1, 1, 1}, {0, 0, 1}, {2, 2}, "pond");
        quad({1, 1, 1, 1}, {-0.3f, 0.25f, 0}, {1.5f, 1.5f}, "badge");
        quad({1, 1, 1, 1}, {0.45f, -0.4f, -0.1f}, {1.1f, 1.1f}, "badge").setLocalEuler({0, 0, 30});
        r.draw(world(), kSize, kSize);
        shots.push_back(r.readPixels(kSize, kSize));
        drawing_ = renderer_;
    }
    int largest = 0;
    for (size_t i = 0; i < shots[0].size(); ++i) largest = std::max(largest, std::abs(shots[0][i] - shots[1][i]));
    EXPECT_LE(largest, 1);
}

// The first scene's pages, uploaded on a thread through a context sharing the window's, are on the GPU by the
// first frame; a page file cut short there falls back to the pictures' own files, as on the drawing thread.
TEST_F(Gles2RendererTest, pagesUploadedAheadOnAThreadShowOnTheFirstFrame) {
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "page file cut short" : "whole page file");
        frogtest::TempDir folder("frog-gl-ahead");
        std::filesystem::path dir = writeAssets(folder / "assets", true);
        if (cut) std::filesystem::resize_file(dir / "page.pma", 40);
        std::unique_ptr<engine::GlfwSharedContext> uploads = window_->sharedContext();
        ASSERT_TRUE(uploads);
        engine::Gles2RendererDesc desc{dir.string(), dir.string(), {}};
        desc.firstScene = 0;
        desc.enterUploads = [&uploads] { uploads->makeCurrent(); };
        desc.leaveUploads = [] { engine::GlfwSharedContext::release(); };
        engine::Gles2Renderer ahead(desc);
        std::vector<std::string> log;
        ahead.setLogSink([&log](const std::string& line) { log.push_back(line); });
        drawFromPages(&ahead);
        camera();
        quad({1, 1, 1, 1}, {0, 0, 0}, {2, 2}, "updown");
        EXPECT_EQ(pixel(kSize / 2, 4), kRed);
        EXPECT_EQ(pixel(kSize / 2, kSize - 4), kBlue);
        bool fellBack = std::any_of(log.begin(), log.end(),
                                    [](const std::string& l) { return l.find("unreadable") != std::string::npos; });
        EXPECT_EQ(fellBack, cut);
        drawing_ = renderer_;
    }
}

namespace {

// The address sanitizer's allocator holds freed blocks back to catch late uses, so no memory goes back.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string key; in >> key;) {
        long value = 0;
        if (key == field && in >> value) return value;
        in.ignore(1 << 12, '\n');
    }
    return -1;
}

}  // namespace

// Each scene draws from a page of 8 MiB of its own. Switching scenes, the last scene's page goes before the
// next one's arrives, the driver's copy and the C library's hold on it included: the most this process
// holds meanwhile, and what it holds after the next scene's first frame, is one page, never two.
TEST_F(Gles2RendererTest, aSceneChangeLetsTheLastScenesPageGoBeforeTheNextOnesArrives) {
    if (!std::ofstream("/proc/self/clear_refs") || statusKiB("VmHWM:") < 0) GTEST_SKIP() << "no peak memory figure";
    if (kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizer keeps freed memory aside, so the figure says nothing";
    frogtest::TempDir folder("frog-gl-scenes");
    const std::filesystem::path dir = folder.path();
    constexpr int w = 2048, h = 1024;
    constexpr long pageKiB = long(w) * h * 4 / 1024;
    for (int page : {0, 1}) {
        const uint8_t texel[4] = {uint8_t(page ? 0 : 255), 0, uint8_t(page ? 255 : 0), 255};
        std::vector<uint8_t> texels(size_t(w) * h * 4);
        for (size_t i = 0; i < texels.size(); i += 4) std::copy(texel, texel + 4, &texels[i]);
        writePageFile(dir / ("page" + std::to_string(page) + ".pma"), w, h, texels);
    }
    std::ofstream(dir / "atlas.json")
        << R"({"pages": [{"file": "page0.pma", "width": 2048, "height": 1024, "levels": 1},
                                                  {"file": "page1.pma", "width": 2048, "height": 1024, "levels": 1}],
        "scenes": [[{"name": "red", "page": 0, "x": 0, "y": 0, "w": 2048, "h": 1024, "opaque": true}],
                   [{"name": "blue", "page": 1, "x": 0, "y": 0, "w": 2048, "h": 1024, "opaque": true}]]})";
    std::ofstream(dir / "assets.json") << R"({"textures": [], "sounds": []})";
    {
        engine::Gles2Renderer scenes({dir.string(), dir.string(), {}});
        scenes.setLogSink([](const std::string& line) { ADD_FAILURE() << line; });
        // Worked out first: reading the pages for them would add to the peak measured below.
        scenes.waitForCovers();
        drawing_ = &scenes;
        engine_ = std::make_unique<engine::Engine>(
            registry_,
            [this](engine::World&, int index) {
                camera();
                quad({1, 1, 1, 1}, {0, 0, 0}, {2, 2}, index == 0 ? "red" : "blue");
                return true;
            },
            engine::Services{}, 1);
        engine_->boot(0);
        ASSERT_EQ(pixel(kSize / 2, kSize / 2), kRed);
        const long settled = statusKiB("VmRSS:");
        for (int next : {1, 0, 1}) {
            SCOPED_TRACE(next);
            std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
            engine_->loadScene(next);
            engine_->step(1.0 / 60);
            EXPECT_EQ(pixel(kSize / 2, kSize / 2), next ? kBlue : kRed);
            EXPECT_LT(statusKiB("VmHWM:") - settled, pageKiB / 2) << "KiB above one scene's while switching";
            EXPECT_LT(statusKiB("VmRSS:") - settled, pageKiB / 4) << "KiB above one scene's after its first frame";
        }
        drawing_ = renderer_;
    }
}
