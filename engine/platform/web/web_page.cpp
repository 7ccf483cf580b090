/*
 * Joins the engine to the browser page: touch and mouse events on the canvas become pointer calls
 * on Input, and small JavaScript bridges carry questions and notices to window.frogPage and
 * window.frogAudio. fitCanvas stores the height that toPixels needs to flip y, so it has to run
 * before pointer positions are right, and again after a resize. One pixelRatio scales both canvas
 * and pointer, which keeps them in step. On a page without frogPage, firstPicturesIn and
 * scenePicturesIn answer yes, so nothing waits for pictures that no script will announce.
 */
#include "engine/platform/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

namespace engine {
namespace {

// Touch and mouse both become one pointer; page y runs down, the engine's up.
Vec2 toPixels(const WebPage& page, double cssX, double cssY) {
    // At ratio 2 on a canvas 1600 pixels high, the CSS point (100, 50) becomes (200, 1500).
    double r = page.pixelRatio();
    return {static_cast<float>(cssX * r), static_cast<float>(page.heightPx() - cssY * r)};
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* page = static_cast<WebPage*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that merely rest on the screen; without this check one of
        // them could be taken for the finger that caused the event.
        if (!t.isChanged) continue;
        Vec2 p = toPixels(*page, t.targetX, t.targetY);
        // A cancelled touch falls to the last branch, so a press the browser takes away is still
        // released.
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) page->input().pointerDown(p);
        else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) page->input().pointerMove(p);
        else page->input().pointerUp(p);
        break;  // the first changed finger is the pointer
    }
    return EM_TRUE;  // no page scrolling, zooming or emulated mouse events under the fingers
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* page = static_cast<WebPage*>(user);
    Vec2 p = toPixels(*page, e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) page->input().pointerDown(p);
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP) page->input().pointerUp(p);
    else page->input().pointerMove(p);
    return EM_TRUE;
}

// clang-format off
EM_JS(int, frogTakeBack, (), {
    var b = window.frogPage && window.frogPage.backPressed;
    if (b) window.frogPage.backPressed = false;
    return b ? 1 : 0;
});
EM_JS(void, frogReady, (), {
    if (window.frogPage) { window.frogPage.ready(); window.frogPage.firstFrameDrawn(); }
});
EM_JS(int, frogCovered, (), { return window.frogPage && window.frogPage.covered() ? 1 : 0; });
EM_JS(int, frogFullRatio, (), { return window.frogPage && window.frogPage.fullRatio ? 1 : 0; });
EM_JS(int, frogFirstIn, (), { return !window.frogPage || window.frogPage.firstReady ? 1 : 0; });
EM_JS(int, frogSceneIn, (int scene), { return !window.frogPage || window.frogPage.scenePicturesIn(scene) ? 1 : 0; });
EM_JS(void, frogSceneShown, (int scene), { if (window.frogPage) window.frogPage.sceneShown(scene); });
// A frogPage that lacks takePicturesChanged answers no here instead of throwing.
EM_JS(int, frogPicturesChanged, (int scene), {
    return window.frogPage && window.frogPage.takePicturesChanged && window.frogPage.takePicturesChanged(scene) ? 1 : 0;
});
EM_JS(void, frogAudioRunning, (int running), {
    if (window.frogAudio) window.frogAudio.setRunning(!!running);
});
// clang-format on

}  // namespace

// The listeners keep this raw pointer as their user data, so the page must stay at one address
// while they are hooked.
WebPage::WebPage(Input& input) : input_(input) {
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(canvas, this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, onMouse);
}

// Drops every listener set through Emscripten's HTML5 calls, including ones hooked elsewhere in
// the program; left in place, they would call into a destroyed page.
WebPage::~WebPage() { emscripten_html5_remove_all_event_listeners(); }

double WebPage::pixelRatio() const {
    double r = emscripten_get_device_pixel_ratio();
    if (r <= 0) return 1.0;
    // A ratio of 3 becomes 2 unless the page asks for the full ratio; 1.5 stays 1.5.
    return r > kMaxPixelRatio && !frogFullRatio() ? kMaxPixelRatio : r;
}

bool WebPage::createContext() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.antialias = EM_FALSE;
    // The game covers the canvas and never tests depth: an opaque canvas with no depth buffer is one
    // buffer less to clear and a plain copy, not a blend, when the browser puts it on the screen.
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.majorVersion = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &attrs);
    // A valid handle is positive; zero or a negative value means the context was not created.
    return gl > 0 && emscripten_webgl_make_context_current(gl) == EMSCRIPTEN_RESULT_SUCCESS;
}

void WebPage::fitCanvas(int& widthPx, int& heightPx) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    double r = pixelRatio();
    // Adding 0.5 rounds to the nearest pixel: 375.4 CSS pixels at ratio 2 give 750.8, so 751
    // rather than 750.
    int w = static_cast<int>(cssW * r + 0.5), h = static_cast<int>(cssH * r + 0.5);
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // Setting a canvas size clears its drawing buffer even when the size is the same, so it is set
    // only on a change.
    if (w != width_ || h != height_) emscripten_set_canvas_element_size("#canvas", w, h);
    width_ = w;
    height_ = h;
    widthPx = w;
    heightPx = h;
}

bool WebPage::hidden() const {
    EmscriptenVisibilityChangeEvent v;
    // When the browser cannot tell the tab's state, the page's cover alone decides.
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden) return true;
    return frogCovered() != 0;
}

bool WebPage::firstPicturesIn() const { return frogFirstIn() != 0; }
bool WebPage::scenePicturesIn(int scene) const { return frogSceneIn(scene) != 0; }
void WebPage::sceneShown(int scene) { frogSceneShown(scene); }
bool WebPage::takePicturesChanged(int scene) { return frogPicturesChanged(scene) != 0; }

// Asking clears the page's flag, so several back presses between two calls count as one.
bool WebPage::takeBack() { return frogTakeBack() != 0; }
void WebPage::ready() { frogReady(); }
void WebPage::setAudioRunning(bool running) { frogAudioRunning(running ? 1 : 0); }

}  // namespace engine
