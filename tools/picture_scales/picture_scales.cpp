/*
 * Plays the game headless at the reference size and, after each frame, reads a counting renderer's
 * plan to compare pictures' texels with the pixels they cover. Recorder widens one range per scene
 * and picture over the plays it is given; measure runs a fixed set of plays, decide turns the
 * ranges into lists and sizesJson writes them out. shownFirst records the same way but keeps just
 * the names. From measuring to the JSON, a scene is identified by its position in the vector.
 */
#include "tools/picture_scales/picture_scales.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "engine/core/scene/scene_object.h"
#include "engine/platform/assets/asset_manifest.h"
#include "engine/platform/gles2/draw_plan.h"
#include "tools/screenshot/autoplay.h"

namespace scales {

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

// A world point on the camera's viewport, in pixels (the cameras are orthographic).
engine::Vec2 toPixels(const engine::CameraPlan& cam, const engine::Vec3& c) {
    // The matrix is column-major, so the translation sits in m[12] and m[13]. After the division
    // by w, -1..1 maps onto the viewport: with vw 1080, 0 lands on 540. Callers use only distances
    // between points, so where the viewport starts does not matter.
    const float* m = cam.matrix;
    float x = m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12];
    float y = m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13];
    float w = m[3] * c.x + m[7] * c.y + m[11] * c.z + m[15];
    return {(x / w * 0.5f + 0.5f) * float(cam.vw), (y / w * 0.5f + 0.5f) * float(cam.vh)};
}

// Holds references to the manifest and the result, so both must outlive it; successive plays widen
// the same ranges.
struct Recorder {
    const engine::AssetManifest& pictures;
    engine::CountingRenderer planner;
    std::vector<SceneScales>& out;

    void look(headless::Run& run) {
        planner.draw(run.world(), kWidth, kHeight);
        // Read after the step, so a play that moves on to another scene records there and not
        // under the one it started in.
        size_t scene = size_t(std::max(0, run.engine().sceneIndex()));
        if (out.size() <= scene) out.resize(scene + 1);
        for (const engine::CameraPlan& cam : planner.lastPlan())
            for (const engine::PlannedItem& it : cam.items) {
                if (!it.object || !it.object->renderer() || it.kind == engine::PlannedItem::Kind::Label) continue;
                const std::string& name = it.object->renderer()->shownTexture();
                const engine::TextureEntry* t = pictures.tryTexture(name);
                if (!t || t->width <= 0 || t->height <= 0) continue;
                engine::Vec2 a = toPixels(cam, it.corners[0]), b = toPixels(cam, it.corners[1]),
                             d = toPixels(cam, it.corners[3]);
                double across = std::hypot(b.x - a.x, b.y - a.y), up = std::hypot(d.x - a.x, d.y - a.y);
                // Under a pixel it is no picture anyone sees, only a pop-in's first frame.
                if (across < 1 || up < 1) continue;
                // Corners 0 to 1 give the width and 0 to 3 the height, and the uv pairs follow the
                // same corners. A 200-texel picture shown whole over 100 pixels gives 2; half of
                // it over the same 100 gives 1. fabs covers mirrored pictures.
                double texelsAcross = std::fabs(it.uv[2] - it.uv[0]) * t->width;
                double texelsUp = std::fabs(it.uv[7] - it.uv[1]) * t->height;
                double r = std::max(texelsAcross / across, texelsUp / up);
                auto [at, fresh] = out[scene].try_emplace(name, Range{r, r});
                if (!fresh) at->second = {std::min(at->second.least, r), std::max(at->second.most, r)};
            }
    }

    void play(int scene, const std::string& script, long long frames,
              const std::function<void(headless::Run&)>& beforeFrame = {}) {
        headless::Options o;
        o.scene = scene;
        o.screen = {kWidth, kHeight};
        headless::Run run(o);
        run.addScript(script);
        run.boot();
        for (long long i = 0; i < frames; ++i) {
            // The hook acts before the step, so a tap it queues for the coming frame is in time.
            if (beforeFrame) beforeFrame(run);
            run.stepFrames(1);
            look(run);
        }
    }
};

}  // namespace

std::vector<SceneScales> measure(const engine::AssetManifest& pictures, const std::string& assetDir) {
    std::vector<SceneScales> out;
    Recorder r{pictures, engine::CountingRenderer(engine::PictureBook::load(assetDir)), out};
    // The screenshots' plays: the title, its ranking board with a reply, the bonus game, a long round
    // played well then lost with its end panels, and the demo.
    r.play(0, "", 1200);
    r.play(0,
           "@0 set string serverUrl http://ranking.test/\n@3 tap btn_ScoreRank\n"
           "@4 reply R_padrank.php 200 2 58973=Ann+Lee,053\\n1234567=Bob,12345\\n99=Cy,007\\n5=Dee,002\\n\n",
           1200);
    r.play(0, "@0 set string bonusGame true\n@0 set int jump 60\n", 1200);
    // Kept outside the play because its landing count must last between frames. After 60 landings
    // it stops tapping, and the rest of the 10800 frames (three minutes at 60 fps) runs without
    // it.
    shots::Autoplay autoplay(60);
    r.play(1, "", 60 * 60 * 3, [&](headless::Run& run) { autoplay.beforeFrame(run); });
    r.play(2, "", 600);
    return out;
}

std::set<std::string> shownFirst(const engine::AssetManifest& pictures, const std::string& assetDir, int scene,
                                 long long frames) {
    std::vector<SceneScales> out;
    Recorder r{pictures, engine::CountingRenderer(engine::PictureBook::load(assetDir)), out};
    r.play(scene, "", frames);
    std::set<std::string> names;
    // Every scene reached counts, so a change of scene within these frames adds the next scene's
    // pictures too.
    for (const SceneScales& s : out)
        for (const auto& [name, range] : s) names.insert(name);
    return names;
}

std::vector<SceneSizes> decide(const std::vector<SceneScales>& scenes, const engine::AssetManifest& pictures) {
    std::vector<SceneSizes> out(scenes.size());
    for (size_t s = 0; s < scenes.size(); ++s)
        for (const auto& [name, r] : scenes[s]) {
            const engine::TextureEntry* t = pictures.tryTexture(name);
            if (!t || t->repeat) continue;  // tiling pictures already have pages of their own
            // The whole range must qualify: 0.5 to 1.0 is flat, 2.0 to 3.5 can be half, and 1.2 to
            // 2.5 goes in neither list.
            if (r.most <= 1.0) out[s].flat.insert(name);
            // Only an even size halves exactly into what its first mipmap level was.
            else if (r.least >= 2.0 && t->width % 2 == 0 && t->height % 2 == 0) out[s].half.insert(name);
        }
    return out;
}

std::string sizesJson(const std::vector<SceneSizes>& scenes) {
    std::ostringstream out;
    auto list = [&](const std::set<std::string>& names) {
        out << "[";
        for (auto it = names.begin(); it != names.end(); ++it)
            out << (it == names.begin() ? "" : ", ") << '"' << *it << '"';
        out << "]";
    };
    out << "{\n  \"scenes\": [\n";
    // A scene without names still gets its entry with two empty lists, so that the position stays
    // the scene index.
    for (size_t s = 0; s < scenes.size(); ++s) {
        out << "    {\"flat\": ";
        list(scenes[s].flat);
        out << ", \"half\": ";
        list(scenes[s].half);
        out << "}" << (s + 1 < scenes.size() ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
    return out.str();
}

}  // namespace scales
