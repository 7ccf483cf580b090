#include "engine/platform/web/html_keyboard.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace engine {
namespace {

// The page script (shell/frog.js) owns the field; these only talk to it.
// clang-format off
EM_JS(void, frogKeyboardOpen, (const char* text, int multiline, int secure, int limit), {
    if (window.frogKeyboard) window.frogKeyboard.open(UTF8ToString(text), !!multiline, !!secure, limit);
});
// 0: open, 1: done, 2: cancelled, -1: no field on the page.
EM_JS(int, frogKeyboardState, (), { return window.frogKeyboard ? window.frogKeyboard.state() : -1; });
EM_JS(char*, frogKeyboardText, (), {
    var v = window.frogKeyboard ? window.frogKeyboard.text() : "";
    var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// clang-format on

}  // namespace

std::shared_ptr<KeyboardSession> HtmlKeyboard::open(const std::string& text, const KeyboardOptions& options) {
    session_ = std::make_shared<KeyboardSession>();
    session_->text = text;
    session_->options = options;
    frogKeyboardOpen(text.c_str(), options.multiline, options.secure, options.characterLimit);
    return session_;
}

void HtmlKeyboard::poll() {
    if (!session_ || session_->done) return;
    int state = frogKeyboardState();
    if (state < 0) {
        // No page field: finish with the text as it was, so the game never waits forever.
        session_->done = true;
        session_->visible = false;
        return;
    }
    char* p = frogKeyboardText();
    if (p) {
        std::string text = p;
        std::free(p);
        if (gate_ && !gate_(text)) return;
        session_->text = std::move(text);
    }
    if (state >= 1) {
        session_->done = true;
        session_->visible = false;
        session_->cancelled = state == 2;
    }
}

}  // namespace engine
