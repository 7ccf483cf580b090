#pragma once
// The phone's own keyboard through a real HTML text field, so IMEs (Hangul) work.
// Does not draw in the canvas: the page shows the field over the game.
#include <memory>

#include "engine/core/services/keyboard.h"
#include "engine/platform/web/font_pieces.h"

namespace engine {

class HtmlKeyboard : public OnScreenKeyboard {
public:
    std::shared_ptr<KeyboardSession> open(const std::string& text, const KeyboardOptions& options) override;
    std::shared_ptr<KeyboardSession> current() const override { return session_; }
    // Once per frame, before the engine steps: copies the field's text and its done state.
    void poll();
    bool active() const { return session_ && !session_->done; }
    // A typed text (and the end of typing) waits here until it can be shown.
    void setGate(TextGate gate) { gate_ = std::move(gate); }

private:
    std::shared_ptr<KeyboardSession> session_;
    TextGate gate_;
};

}  // namespace engine
