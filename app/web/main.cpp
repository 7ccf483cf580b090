// The game in a phone's browser: WebGL canvas, touches, localStorage, fetch, the page's text field,
// Web Audio and the house banner joined to the engine, one frame per browser animation frame.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/frame.h"
#include "engine/core/content/field_json.h"
#include "engine/core/content/scene_loader.h"
#include "engine/core/engine.h"
#include "engine/core/scene/camera_math.h"
#include "engine/platform/gles2/gles2_renderer.h"
#include "engine/platform/house_ads/house_ads.h"
#include "engine/platform/web/fetch_http.h"
#include "engine/platform/web/font_pieces.h"
#include "engine/platform/web/html_keyboard.h"
#include "engine/platform/web/local_storage_settings.h"
#include "engine/platform/web/stb_compressor.h"
#include "engine/platform/web/web_audio.h"
#include "engine/platform/web/web_page.h"
#include "game/common/round_recording.h"
#include "game/register.h"
#include "game/score/onlineText.h"
#include "test_hooks.h"

namespace {

// The files the page writes into the virtual file system before the first frame.
constexpr const char* kContentDir = "/content";
constexpr const char* kAssetDir = "/assets";
constexpr const char* kFontDir = "/fonts";

void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// clang-format off
EM_JS(int, frogStartScene, (), {
    var m = /[?&]scene=([0-9]+)/.exec(location.search);
    return m ? parseInt(m[1], 10) : 0;
});
// Every value the game keeps on the phone, one a line: a stored name's font pieces come before the first frame.
EM_JS(char*, frogStoredTexts, (), {
    var out = "";
    try {
        for (var i = 0; i < localStorage.length; i++) {
            var k = localStorage.key(i);
            if (k && k.indexOf("frogpond:") === 0) out += localStorage.getItem(k) + "\n";
        }
    } catch (e) {}
    var n = lengthBytesUTF8(out) + 1, p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
});
EM_JS(void, frogLeave, (), {
    if (window.frogPage) window.frogPage.leave();
});
EM_JS(void, frogInstallStateHook, (), {
    // One of the game's hooks called with a text: what it hands back, as it left it.
    var withText = function(hook, text) {
        var n = lengthBytesUTF8(text || "") + 1, p = _malloc(n);
        stringToUTF8(text || "", p, n);
        var out = hook(p);
        _free(p);
        return out;
    };
    // For the browser test: named objects' screen points in CSS pixels (top-left origin), texts and,
    // for objects asked by name, their behaviours' public fields.
    Module.frogState = function(names) { return JSON.parse(UTF8ToString(withText(_frog_state, names))); };
    // How each line of the named object's label lays out in this page: its letters, how many are drawn,
    // how many show as boxes, and whether a font piece it needs is on its way.
    Module.frogTextCheck = function(name) {
        var lines = (Module.frogState(name).objects[name] || {}).text;
        var counts = UTF8ToString(withText(_frog_text_check, name)).split("\n");
        return lines === undefined ? [] : lines.split("\n").map(function(text, i) {
            var c = (counts[i] || "0 0 0 0").split(" ").map(Number);
            return { text: text, letters: c[0], drawn: c[1], boxes: c[2], waiting: c[3] === 1 };
        });
    };
    // Whether a text can be shown now (asking for its font pieces if not), as a reply's names would be.
    Module.frogTextReady = function(text) { return withText(_frog_text_ready, text) !== 0; };
});
// clang-format on

struct App {
    engine::WebPage* page = nullptr;
    engine::Gles2Renderer* renderer = nullptr;
    engine::HtmlKeyboard* keyboard = nullptr;
    engine::HouseAds* ads = nullptr;
    engine::Engine* engine = nullptr;
    frameloop::FrameParts* frame = nullptr;
    frameloop::WatchView* watch = nullptr;
    double last = 0;
    bool paused = false;
    bool held = false;      // a later scene waits for its pictures
    bool quitSaid = false;  // the page was asked to leave
    bool shown = false;     // the first frame is drawn
    int shownScene = -1;    // the scene whose pages the renderer holds
    std::string state;
};

App* app = nullptr;  // lives as long as the page

bool storedTextsReady() {
    char* texts = frogStoredTexts();
    bool ready = app->renderer->text().ready(texts);
    std::free(texts);
    return ready;
}

void frame(void*) {
    App& a = *app;
    double now = emscripten_get_now() / 1000.0;
    // Nothing is drawn (and no time passes) before the first scene's pictures are in, nor before the
    // font pieces of the names kept on the phone.
    if (!a.shown && (!a.page->firstPicturesIn() || !storedTextsReady())) {
        a.last = now;
        return;
    }
    // A hidden tab, or a phone held sideways, neither steps the round's clock nor plays sound.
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
    // The first scene's pictures come before the first frame, the others' after it, and each scene's
    // pages while the one before it plays: a scene reached before they are in waits on its last drawn
    // frame rather than drawing them missing.
    if (a.held) {
        if (!a.page->scenePicturesIn(frameloop::shownEngine(*a.frame).sceneIndex())) return;
        a.held = false;
        a.last = now;
    }
    double sinceLast = now - a.last;
    a.last = now;

    a.keyboard->poll();
    if (a.page->takeBack()) e.input().backReleased();
    int w = 1, h = 1;
    a.page->fitCanvas(w, h);
    frameloop::stepFrame(*a.frame, {w, h}, sinceLast);
    // A watched round's scene waits for its pictures as the game's own would.
    engine::Engine& shown = frameloop::shownEngine(*a.frame);
    if (!a.page->scenePicturesIn(shown.sceneIndex())) {
        a.held = true;
        return;
    }
    if (e.quitRequested() && !a.quitSaid) {
        // A page cannot close itself: the browser goes back to where the player came from.
        a.quitSaid = true;
        frogLeave();
    }
    // Pictures that came after the scene's first frame: its pages are read again, and their files can go.
    bool reload = a.shown && shown.sceneIndex() == a.shownScene && a.page->takePicturesChanged(a.shownScene);
    if (reload) a.renderer->reloadPictures();
    frameloop::drawFrame(*a.frame, {w, h});
    if (!a.shown) {
        a.shown = true;
        a.page->ready();
    }
    if (reload) a.page->sceneShown(a.shownScene);
    if (shown.sceneIndex() != a.shownScene) {
        a.shownScene = shown.sceneIndex();
        a.page->sceneShown(a.shownScene);
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* frog_state(const char* names) {
    nlohmann::json out = nlohmann::json::object();
    if (!app) return "{}";
    const engine::Engine& e = frameloop::shownEngine(*app->frame);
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
        // Where a tap lands on it, as the headless runner's "tap NAME" finds it.
        if (e.world().tapPoint(o, p)) {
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
    if (const replay::WatchPlayer* watching = app->watch->player()) {
        // A board's round playing: its bar's controls in CSS pixels, top-left origin, as the test taps them.
        engine::ScreenSize real = app->engine->screen();
        auto css = [&](engine::Vec2 p) {
            return nlohmann::json{{"x", p.x / ratio}, {"y", (real.height - p.y) / ratio}};
        };
        out["watch"] = {{"speed", watching->speed()},
                        {"finished", watching->finished()},
                        {"stop", css(app->watch->stopPoint(real))},
                        {"faster", css(app->watch->fasterPoint(real))}};
    }
    app->state = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return app->state.c_str();
}

// One line a label line: letters, letters drawn, boxes, whether a piece is on its way.
extern "C" EMSCRIPTEN_KEEPALIVE const char* frog_text_check(const char* name) {
    if (!app) return "";
    app->state.clear();
    const engine::SceneObject* o = app->engine->world().findActive(name ? name : "");
    if (!o || !o->label()) return "";
    const std::string& text = o->label()->text;
    for (size_t start = 0; start <= text.size();) {
        size_t nl = text.find('\n', start);
        std::string_view line = std::string_view(text).substr(start,
                                                              nl == std::string::npos ? std::string::npos : nl - start);
        engine::TextCheck c = app->renderer->text().check(line, o->label()->bold);
        char row[64];
        std::snprintf(row, sizeof row, "%d %d %d %d\n", c.letters, c.drawn, c.boxes, c.waiting ? 1 : 0);
        app->state += row;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return app->state.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE int frog_text_ready(const char* text) {
    return app && app->renderer->text().ready(text ? text : "") ? 1 : 0;
}

int main() {
    app = new App;
    auto* settings = new engine::LocalStorageSettings();
    auto* http = new engine::FetchHttp();
    app->keyboard = new engine::HtmlKeyboard();
    app->ads = new engine::HouseAds();
    auto* audio = new engine::WebAudio();
    app->ads->setLogSink(say);
    if (!engine::WebPage::createContext()) {
        say("frogpond: this browser has no WebGL");
        return 1;
    }
    engine::Gles2RendererDesc look{kAssetDir, kContentDir, kFontDir};
    look.fontPieces = engine::fetchFontPiece;
    app->renderer = new engine::Gles2Renderer(look);
    app->renderer->setLogSink(say);
    if (!app->renderer->ok()) {
        say("frogpond: cannot draw: " + app->renderer->error());
        return 1;
    }

    // A reply shows its names unescaped, and a typed name as it is: each waits for its font pieces.
    http->setGate(
        [](std::string_view reply) { return app->renderer->text().ready(game::online::unescapeName(reply)); });
    app->keyboard->setGate([](std::string_view text) { return app->renderer->text().ready(text); });

    auto* registry = new engine::Registry();
    game::registerAll(*registry);
    auto* loader = new engine::SceneLoader(kContentDir, *registry);
    auto* compressor = new engine::StbCompressor();
    engine::SceneBuilder scenes = [loader](engine::World& w, int index) { return loader->build(w, index); };
    app->watch = new frameloop::WatchView(
        *registry, scenes, [loader] { return game::roundContent(*loader); }, *app->ads);
    engine::Services services{settings, http, app->keyboard, app->ads, audio, compressor, [] {
                                  std::random_device entropy;
                                  return (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
                              }};
    services.roundTickets = true;
    services.watchRound = [](const std::string& recording) { return app->watch->begin(recording); };
    auto seed = static_cast<uint64_t>(emscripten_get_now() * 1000.0);
    app->engine = new engine::Engine(*registry, scenes, services, seed);
    app->engine->recorder().setTicksPerSecond(frameloop::kTicksPerSecond);
    game::nameRecordings(*app->engine, *loader, "web");
    app->engine->log().setSink(
        [](const std::string& line) { std::fprintf(stderr, "[%lld] %s\n", app->engine->frame(), line.c_str()); });
    app->frame = new frameloop::FrameParts{*app->engine, *app->renderer, *app->ads, {}, {}};
    app->frame->watch = app->watch;
    app->page = new engine::WebPage(app->engine->input());
    int w = 1, h = 1;
    app->page->fitCanvas(w, h);
    app->engine->setScreen({w, h});
    app->engine->boot(frogStartScene());
    frogInstallStateHook();
    webtest::installTestHooks(*app->engine, kContentDir);
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}
