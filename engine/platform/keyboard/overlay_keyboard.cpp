/*
 * Edits the text of a session shared with whoever opened it, so the opener sees each change and
 * the final done and cancelled flags in the same object. Typing, erasing and presses act only
 * while that session is active; finish is the one place that ends it. Hit testing and drawing both
 * take their rectangles from layout, so they agree when given the same screen size.
 */
#include "engine/platform/keyboard/overlay_keyboard.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The lead byte tells the length and each later byte carries six bits: U+00E9 becomes C3 A9.
void appendUtf8(std::string& t, uint32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return;
    if (cp < 0x80) {
        t += static_cast<char>(cp);
    } else if (cp < 0x800) {
        t += static_cast<char>(0xC0 | (cp >> 6));
        t += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        t += static_cast<char>(0xE0 | (cp >> 12));
        t += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        t += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        t += static_cast<char>(0xF0 | (cp >> 18));
        t += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        t += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        t += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void eraseLastUtf8(std::string& t) {
    if (t.empty()) return;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte, so C3 A9 goes as one.
    // Stopping at index 0 keeps malformed text in bounds.
    size_t i = t.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
    t.erase(i);
}

size_t utf8Length(const std::string& t) {
    return static_cast<size_t>(
        std::count_if(t.begin(), t.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::shared_ptr<KeyboardSession> OverlayKeyboard::open(const std::string& text, const KeyboardOptions& options) {
    // A second open replaces the first, which ends as cancelled.
    if (active()) finish(true);
    session_ = std::make_shared<KeyboardSession>();
    session_->text = text;
    session_->options = options;
    return session_;
}

// Needs a session, so callers check active() first. The session is kept, and current() still
// returns it after the end.
void OverlayKeyboard::finish(bool cancelled) {
    session_->visible = false;
    session_->done = true;
    session_->cancelled = cancelled;
}

void OverlayKeyboard::typeCodepoint(uint32_t cp) {
    if (!active() || cp < 0x20 || cp == 0x7F) return;
    if (!session_->options.multiline && cp == '\n') return;
    // The limit counts characters, not bytes, and zero or less means none. Opening text already
    // over it is kept, but nothing can be added.
    int limit = session_->options.characterLimit;
    if (limit > 0 && utf8Length(session_->text) >= static_cast<size_t>(limit)) return;
    appendUtf8(session_->text, cp);
}

void OverlayKeyboard::backspace() {
    if (active()) eraseLastUtf8(session_->text);
}

void OverlayKeyboard::enter() {
    if (active()) finish(false);
}

void OverlayKeyboard::escape() {
    if (active()) finish(true);
}

OverlayKeyboard::Layout OverlayKeyboard::layout(int w, int h) {
    // The panel sits over the lower part of the screen, where a phone's keyboard would be.
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Sizes follow the width up to a 9:16 shape, then the height, so a wide window does not get a
    // huge panel. At 1080 x 1920 the unit is 60: the panel is 252 high from y 576, OK starts at x
    // 804 and the field is 732 wide.
    float unit = std::min(fw, fh * 0.5625f) / 18.0f;
    Layout l;
    l.panel = {0, fh * 0.30f, fw, unit * 4.2f};
    l.textHeight = unit * 1.3f;
    float pad = unit * 0.6f;
    float okWidth = unit * 4;
    l.ok = {fw - pad - okWidth, l.panel.y + pad, okWidth, l.panel.h - 2 * pad};
    l.field = {pad, l.panel.y + pad, l.ok.x - 2 * pad, l.panel.h - 2 * pad};
    return l;
}

// The size must be the one the panel is drawn with, or OK is tested in the wrong place.
bool OverlayKeyboard::press(Vec2 p, int w, int h) {
    if (!active()) return false;
    Layout l = layout(w, h);
    Rect ok = l.ok;
    if (p.x >= ok.x && p.x <= ok.x + ok.w && p.y >= ok.y && p.y <= ok.y + ok.h) finish(false);
    // The panel is modal: presses elsewhere do not reach the game either.
    return true;
}

void OverlayKeyboard::fillOverlay(ScreenOverlay& overlay, int w, int h, double blinkTime) const {
    if (!active()) return;
    Layout l = layout(w, h);
    overlay.quad({0, 0, static_cast<float>(w), static_cast<float>(h)}, "", {0, 0, 0, 0.45f});
    overlay.quad(l.panel, "", {0.09f, 0.18f, 0.16f, 0.96f});
    overlay.quad(l.field, "", {0.97f, 0.97f, 0.92f, 1});
    overlay.quad(l.ok, "", {0.25f, 0.65f, 0.30f, 1});
    float cy = l.field.y + l.field.h * 0.5f;
    const KeyboardSession& s = *session_;
    // One asterisk per character, so a multi-byte letter does not show as several.
    std::string shown = s.options.secure ? std::string(utf8Length(s.text), '*') : s.text;
    float tx = l.field.x + l.textHeight * 0.4f;
    float fieldWidth = l.field.w - l.textHeight * 0.9f;
    // An empty field says what it wants, even when the game gives no hint of its own.
    if (shown.empty())
        overlay.text(s.options.hint.empty() ? kPlaceholder : s.options.hint, tx, cy, l.textHeight,
                     {0.55f, 0.55f, 0.5f, 1}, TextAlign::Left);
    else overlay.text(shown, tx, cy, l.textHeight, {0.1f, 0.12f, 0.1f, 1}, TextAlign::Left);
    // The caret follows the typed text, blinking.
    overlay.items.back().rect.w = fieldWidth;
    // Shown for the first 0.6 of each whole step of blinkTime. The caret is set on the last item,
    // so nothing may be added between the text and here; an empty field gets an empty text to
    // carry it, as the placeholder is not typed text.
    if (std::fmod(blinkTime, 1.0) < 0.6) {
        if (shown.empty()) overlay.text("", tx, cy, l.textHeight, {0.1f, 0.4f, 0.2f, 1}, TextAlign::Left);
        overlay.items.back().caret = true;
    }
    overlay.text("OK", l.ok.x + l.ok.w * 0.5f, l.ok.y + l.ok.h * 0.5f, l.textHeight, {1, 1, 1, 1}, TextAlign::Center,
                 true);
}

}  // namespace engine
