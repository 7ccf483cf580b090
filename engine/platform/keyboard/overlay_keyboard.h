#pragma once
// The desktop's on-screen keyboard: a text entry panel drawn over the game that takes typed text
// (IME composition arrives as characters). Enter or OK finishes; Escape cancels: the session ends
// done and cancelled, and the game keeps its old text. Does not draw itself: it fills an overlay.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math/vec.h"
#include "engine/core/services/keyboard.h"
#include "engine/platform/overlay/screen_overlay.h"

namespace engine {

class OverlayKeyboard : public OnScreenKeyboard {
public:
    static constexpr const char* kPlaceholder = "Your name";
    std::shared_ptr<KeyboardSession> open(const std::string& text, const KeyboardOptions& options) override;
    std::shared_ptr<KeyboardSession> current() const override { return session_; }
    // True while the panel is up: keys and presses go to it, not to the game.
    bool active() const { return session_ && session_->visible && !session_->done; }

    // From the window, while active.
    void typeCodepoint(uint32_t codepoint);
    void backspace();
    void enter();
    void escape();
    // A press at a screen pixel (origin bottom-left); true when the panel took it.
    bool press(Vec2 pixel, int widthPx, int heightPx);

    // Adds the panel for this frame; blinkTime moves the caret's blink.
    void fillOverlay(ScreenOverlay& overlay, int widthPx, int heightPx, double blinkTime) const;

private:
    struct Layout {
        Rect panel, field, ok;
        float textHeight;
    };
    static Layout layout(int widthPx, int heightPx);
    void finish(bool cancelled);

    std::shared_ptr<KeyboardSession> session_;
};

// Appends a code point to UTF-8 text; surrogates and values past U+10FFFF are dropped.
void appendUtf8(std::string& text, uint32_t codepoint);
// Removes the last UTF-8 character (all its bytes).
void eraseLastUtf8(std::string& text);
// Characters, not bytes.
size_t utf8Length(const std::string& text);

}  // namespace engine
