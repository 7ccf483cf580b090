#pragma once
// The on-screen keyboard: opens with a text, reports typing, visibility and done. Does not validate text.
#include <memory>
#include <string>

namespace engine {

struct KeyboardOptions {
    std::string type = "default";
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    std::string hint;
    int characterLimit = 0;  // 0: no limit
};

// One opened keyboard; the backend updates it every frame.
struct KeyboardSession {
    std::string text;
    bool visible = true;
    bool done = false;
    bool cancelled = false;
    KeyboardOptions options;
};

class OnScreenKeyboard {
public:
    virtual ~OnScreenKeyboard() = default;
    virtual std::shared_ptr<KeyboardSession> open(const std::string& text, const KeyboardOptions& options) = 0;
    // Hides the keyboard's own separate input line (the game shows the text itself).
    virtual void setHideInput(bool hide) { hideInput_ = hide; }
    bool hideInput() const { return hideInput_; }
    // The open session, if any.
    virtual std::shared_ptr<KeyboardSession> current() const = 0;

private:
    bool hideInput_ = false;
};

}  // namespace engine
