// The game in a phone's browser: WebGL canvas, touches, localStorage, fetch, the page's text field,
// OpenAL and the house banner joined to the engine, one frame per browser animation frame.
#include <GLFW/glfw3.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/content/field_json.h"
#include "engine/core/content/scene_loader.h"
#include "engine/core/engine.h"
#include "engine/core/scene/camera_math.h"
#include "engine/platform/gles2/gles2_renderer.h"
#include "engine/platform/house_ads/house_ads.h"
#include "engine/platform/openal/openal_audio.h"
#include "engine/platform/web/fetch_http.h"
#include "engine/platform/web/html_keyboard.h"
#include "engine/platform/web/local_storage_settings.h"
#include "engine/platform/web/web_page.h"
#include "game/register.h"
#include "manifest.h"
#include "wav_file.h"

namespace {

// The packed files the page preloads into the virtual file system.
constexpr const char* kContentDir = "/content";
constexpr const char* kAssetDir = "/assets";
constexpr const char* kFontDir = "/fonts";

void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Sounds are cheap to synthesise and dear to download, so they are made here, before the audio loads them.
void makeSounds() {
    for (const auto& clip : assets::sounds())
        if (!sfx::writeWav(assets::render(clip), std::string(kAssetDir) + "/" + assets::soundFile(clip)))
            say("cannot write sound " + clip.name);
}

EM_JS(int, frogStartScene, (), {
    var m = /[?&]scene=([0-9]+)/.exec(location.search);
    return m ? parseInt(m[1], 10) : 0;
});
EM_JS(void, frogLeave, (), {
    if (window.frogPage) window.frogPage.leave();
});
EM_JS(void, frogFirstFrame, (), {
    if (window.frogPage) window.frogPage.firstFrame = performance.now();
});
EM_JS(void, frogInstallStateHook, (), {
    // For the browser test: named objects' screen points in CSS pixels (top-left origin), texts and,
    // for objects asked by name, their behaviours' public fields.
    Module.frogState = function(names) {
        var n = lengthBytesUTF8(names || "") + 1, p = _malloc(n);
        stringToUTF8(names || "", p, n);
        var out = _frog_state(p);
        _free(p);
        return JSON.parse(UTF8ToString(out));
    };
});

struct App {
    engine::WebPage* page = nullptr;
    engine::Gles2Renderer* renderer = nullptr;
    engine::OpenAlAudio* audio = nullptr;
    engine::HtmlKeyboard* keyboard = nullptr;
    engine::HouseAds* ads = nullptr;
    engine::Engine* engine = nullptr;
    engine::ScreenOverlay overlay;
    double last = 0;
    bool paused = false;
    bool quitSaid = false;  // the page was asked to leave
    std::string state;
};

App* app = nullptr;  // lives as long as the page

// Where a tap lands on the named object, as the headless runner's "tap NAME" finds it.
bool screenPointOf(const engine::Engine& e, const engine::SceneObject& target, engine::Vec2& point) {
    const engine::World& w = e.world();
    engine::Vec3 centre = target.position();
    if (const auto* c = target.collider())
        centre = target.position() + target.rotation() * engine::scaleEach(target.lossyScale(), c->center);
    std::vector<const engine::SceneObject*> cams;
    for (const auto& o : w.objects())
        if (o->camera() && o->camera()->enabled && o->activeInHierarchy()) cams.push_back(o.get());
    std::stable_sort(cams.begin(), cams.end(), [](auto* a, auto* b) { return a->camera()->depth > b->camera()->depth; });
    bool any = false;
    for (const auto* cam : cams) {
        if (!((cam->camera()->cullingMask >> (target.layer & 31)) & 1u)) continue;
        engine::Vec3 s = engine::worldToScreen(*cam, centre, e.screen());
        engine::Vec2 p{s.x, s.y};
        if (!engine::insideViewport(*cam, p, e.screen())) continue;
        if (!any) point = p, any = true;
        if (w.pick(p) == &target) {
            point = p;
            return true;
        }
    }
    return any;
}

void frame(void*) {
    App& a = *app;
    double now = emscripten_get_now() / 1000.0;
    // A hidden tab neither steps the round's clock nor plays sound.
    if (a.page->hidden()) {
        if (!a.paused) a.page->setAudioRunning(false);
        a.paused = true;
        a.last = now;
        return;
    }
    if (a.paused) {
        a.page->setAudioRunning(true);
        a.paused = false;
        a.last = now;
    }
    engine::Engine& e = *a.engine;
    // Real frame time, clamped so a stalled tab is not one huge step.
    double dt = e.frame() == 0 ? 1.0 / 60.0 : std::clamp(now - a.last, 0.0, 0.1);
    a.last = now;

    a.keyboard->poll();
    if (a.page->takeBack()) e.input().backReleased();
    int w = 1, h = 1;
    a.page->fitCanvas(w, h);
    e.setScreen({w, h});
    e.step(dt);
    if (e.quitRequested() && !a.quitSaid) {
        // A page cannot close itself: the browser goes back to where the player came from.
        a.quitSaid = true;
        frogLeave();
    }
    a.renderer->draw(e.world(), w, h);
    a.overlay.clear();
    a.ads->fillOverlay(a.overlay, w, h);
    a.renderer->drawOverlay(a.overlay, w, h);
    if (e.frame() == 1) {
        a.page->ready();
        frogFirstFrame();
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* frog_state(const char* names) {
    nlohmann::json out = nlohmann::json::object();
    if (!app) return "{}";
    const engine::Engine& e = *app->engine;
    double ratio = app->page->pixelRatio();
    out["frame"] = e.frame();
    out["scene"] = e.sceneIndex();
    out["width"] = e.screen().width;
    out["height"] = e.screen().height;
    std::vector<std::string> wanted;
    for (std::string rest = names ? names : ""; !rest.empty();) {
        size_t comma = rest.find(',');
        wanted.push_back(rest.substr(0, comma));
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    nlohmann::json objects = nlohmann::json::object();
    auto describe = [&](const engine::SceneObject& o) {
        nlohmann::json j = nlohmann::json::object();
        engine::Vec2 p;
        if (screenPointOf(e, o, p)) {
            j["x"] = p.x / ratio;
            j["y"] = (e.screen().height - p.y) / ratio;
        }
        engine::Vec3 world = o.position();
        j["world"] = {world.x, world.y, world.z};
        if (o.label()) j["text"] = o.label()->text;
        if (!wanted.empty() && wanted[0] != "*")
            for (const auto& b : o.behaviours()) {
                nlohmann::json fields = nlohmann::json::object();
                engine::FieldsToJson to(fields);
                b->describe(to);
                j[b->className()] = std::move(fields);
            }
        objects[o.name()] = j;
    };
    for (const auto& o : e.world().objects()) {
        if (o->isTemplate() || !o->activeInHierarchy() || objects.contains(o->name())) continue;
        bool all = wanted.size() == 1 && wanted[0] == "*";
        bool asked = all || wanted.empty() ? (all || o->collider() || o->label())
                                    : std::find(wanted.begin(), wanted.end(), o->name()) != wanted.end();
        if (asked) describe(*o);
    }
    out["objects"] = std::move(objects);
    app->state = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return app->state.c_str();
}

int main() {
    double started = emscripten_get_now();
    makeSounds();
    std::fprintf(stderr, "assets: sounds made in %.0f ms\n", emscripten_get_now() - started);

    if (!glfwInit()) {
        say("frogpond: no canvas to draw on");
        return 1;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    GLFWwindow* window = glfwCreateWindow(360, 640, "Frog Pond", nullptr, nullptr);
    if (!window) {
        say("frogpond: this browser has no WebGL");
        return 1;
    }
    glfwMakeContextCurrent(window);

    app = new App;
    auto* settings = new engine::LocalStorageSettings();
    auto* http = new engine::FetchHttp();
    app->keyboard = new engine::HtmlKeyboard();
    app->ads = new engine::HouseAds();
    app->ads->setLogSink(say);
    app->renderer = new engine::Gles2Renderer({kAssetDir, kContentDir, kFontDir});
    app->renderer->setLogSink(say);
    if (!app->renderer->ok()) {
        say("frogpond: cannot draw: " + app->renderer->error());
        return 1;
    }
    app->audio = new engine::OpenAlAudio(app->renderer->manifest());
    app->audio->setLogSink(say);

    auto* registry = new engine::Registry();
    game::registerAll(*registry);
    auto* loader = new engine::SceneLoader(kContentDir, *registry);
    engine::Services services{settings, http, app->keyboard, app->ads, app->audio};
    auto seed = static_cast<uint64_t>(emscripten_get_now() * 1000.0);
    app->engine = new engine::Engine(
        *registry, [loader](engine::World& w, int index) { return loader->build(w, index); }, services, seed);
    app->engine->log().setSink([](const std::string& line) {
        std::fprintf(stderr, "[%lld] %s\n", app->engine->frame(), line.c_str());
    });
    app->page = new engine::WebPage(app->engine->input());
    int w = 1, h = 1;
    app->page->fitCanvas(w, h);
    app->engine->setScreen({w, h});
    app->engine->boot(frogStartScene());
    frogInstallStateHook();
    app->last = emscripten_get_now() / 1000.0;
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}
