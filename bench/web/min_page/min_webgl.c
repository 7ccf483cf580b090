// The floor for the game's first frame: a page that makes a WebGL context and draws one cleared
// frame, built with the same emscripten and flags class as the game.
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

// clang-format off
// Marked as the game marks its own: when the browser starts the next frame, this one being on its way to the screen.
EM_JS(void, markFirstFrame, (), {
    requestAnimationFrame(function() { window.firstFrame = performance.now(); });
});
// clang-format on

static void frame(void) {
    glClearColor(0.07f, 0.25f, 0.23f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    markFirstFrame();
    emscripten_cancel_main_loop();
}

int main(void) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.antialias = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &attrs);
    if (gl <= 0) return 1;
    emscripten_webgl_make_context_current(gl);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
