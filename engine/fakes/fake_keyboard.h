/*
 * Each open() makes a fresh session held jointly with the caller, so what type() and done() write
 * later shows through the caller's own pointer.
 */
#pragma once
// A keyboard driven by tests and scripts: they type text and press done.
#include <memory>

#include "engine/core/services/keyboard.h"

namespace engine {

class FakeKeyboard : public OnScreenKeyboard {
public:
    std::shared_ptr<KeyboardSession> open(const std::string& text, const KeyboardOptions& options) override {
        session_ = std::make_shared<KeyboardSession>();
        session_->text = text;
        session_->options = options;
        ++opened_;
        return session_;
    }
    std::shared_ptr<KeyboardSession> current() const override { return session_; }

    // Replaces the whole text rather than appending: "ab" then "c" leaves "c".
    void type(const std::string& text) {
        if (session_) session_->text = text;
    }
    void done() {
        if (!session_) return;
        session_->done = true;
        // The session is kept, so current() still returns it after done().
        session_->visible = false;
    }
    int timesOpened() const { return opened_; }

private:
    std::shared_ptr<KeyboardSession> session_;
    int opened_ = 0;
};

}  // namespace engine
