/*
 * Drives the on-screen keyboard by direct calls, with no window or real key events. open() hands
 * back a session that the keyboard goes on editing, so the tests type, press or cancel on the
 * keyboard and read the outcome from that session. What the player would see is checked through
 * fillOverlay, whose items also tell where the OK button is. Once a session is finished, the
 * keyboard no longer changes it.
 */
#include "engine/platform/keyboard/overlay_keyboard.h"

#include <gtest/gtest.h>

namespace {
using engine::OverlayKeyboard;

// UTF-32 holds one character per element, so each call passes a whole code point whatever its
// length in UTF-8.
void typeText(OverlayKeyboard& k, const std::u32string& text) {
    for (char32_t c : text) k.typeCodepoint(static_cast<uint32_t>(c));
}
}  // namespace

TEST(OverlayKeyboard, editsUtf8TextOneCharacterAtATime) {
    struct Case {
        const char* start;
        std::u32string typed;
        int backspaces;
        const char* text;
    };
    // In the second case one backspace takes the three bytes of the last syllable, leaving six.
    // The last literal is split in two because \x7fc would be read as a single escape.
    for (const auto& c : std::initializer_list<Case>{
             {"", U"frog", 0, "frog"},
             {"", U"개구리", 1, "개구"},
             {"개", U"\U0001F438", 1, "개"},  // a four-byte character goes in one backspace
             {"ab", U"", 5, ""},              // backspace on empty text does nothing
             {"",
              U"a\tb\x7f"
              U"c",
              0, "abc"},  // control characters are not text
         }) {
        SCOPED_TRACE(c.text);
        OverlayKeyboard k;
        auto s = k.open(c.start, {});
        typeText(k, c.typed);
        for (int i = 0; i < c.backspaces; ++i) k.backspace();
        EXPECT_EQ(s->text, c.text);
        EXPECT_TRUE(s->visible);
        EXPECT_FALSE(s->done);
    }
}

TEST(OverlayKeyboard, enterAndOkFinishWhileEscapeCancels) {
    const int w = 540, h = 960;
    struct Case {
        const char* how;
        bool cancelled;
    };
    for (auto [how, cancelled] : std::initializer_list<Case>{{"enter", false}, {"ok", false}, {"escape", true}}) {
        SCOPED_TRACE(how);
        OverlayKeyboard k;
        auto s = k.open("old", {});
        // Goes after the starting text, giving "old!". All three ways of closing keep it, so a
        // cancelled session is told apart by its flag and not by its text.
        k.typeCodepoint('!');
        std::string name = how;
        if (name == "enter") k.enter();
        if (name == "escape") k.escape();
        if (name == "ok") {
            // Find the OK button through what the panel draws.
            engine::ScreenOverlay overlay;
            // Drawn with the same w and h that press() gets below, so the label's rectangle and
            // the pressed point share one layout.
            k.fillOverlay(overlay, w, h, 0);
            const engine::OverlayItem* label = nullptr;
            for (const auto& it : overlay.items)
                if (it.text == "OK") label = &it;
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(k.press({10, 10}, w, h));  // outside the button: taken, nothing happens
            EXPECT_FALSE(s->done);
            // The label's own corner is enough to hit the button; the press is taken and ends the
            // session.
            EXPECT_TRUE(k.press({label->rect.x, label->rect.y}, w, h));
        }
        EXPECT_FALSE(s->visible);
        EXPECT_TRUE(s->done);
        EXPECT_EQ(s->cancelled, cancelled);
        EXPECT_EQ(s->text, "old!");
        EXPECT_FALSE(k.active());
        k.typeCodepoint('x');
        EXPECT_EQ(s->text, "old!");  // a finished session takes no more typing
    }
}

TEST(OverlayKeyboard, stopsAtTheCharacterLimitAndHidesSecureText) {
    OverlayKeyboard k;
    engine::KeyboardOptions o;
    o.characterLimit = 3;
    o.secure = true;
    auto s = k.open("", o);
    // Four syllables against a limit of three. The limit counts characters, not bytes: the three
    // that are kept take nine bytes.
    typeText(k, U"개구리야");
    EXPECT_EQ(s->text, "개구리");
    engine::ScreenOverlay overlay;
    k.fillOverlay(overlay, 540, 960, 0);
    bool masked = false;
    for (const auto& it : overlay.items) {
        EXPECT_EQ(it.text.find("개"), std::string::npos);
        // One asterisk for each character, not for each byte.
        masked = masked || it.text == "***";
    }
    EXPECT_TRUE(masked);
}

TEST(OverlayKeyboard, anEmptyFieldShowsItsHintOrAsksForAName) {
    struct Case {
        const char* hint;
        const char* typed;
        const char* grey;
    };
    // An empty grey means that no placeholder may show: in the third case the typed "Bo" takes its
    // place.
    for (const Case& c : {Case{"", "", "Your name"}, Case{"Level name", "", "Level name"}, Case{"", "Bo", ""}}) {
        SCOPED_TRACE(c.hint);
        OverlayKeyboard k;
        engine::KeyboardOptions o;
        o.hint = c.hint;
        k.open(c.typed, o);
        engine::ScreenOverlay overlay;
        k.fillOverlay(overlay, 540, 960, 0.9);
        bool placeholder = false, typed = false;
        for (const auto& it : overlay.items) {
            // The test for an empty string comes first, since an item that carries no text would
            // otherwise match an empty expectation.
            placeholder = placeholder || (*c.grey && it.text == c.grey);
            typed = typed || (*c.typed && it.text == c.typed);
        }
        EXPECT_EQ(placeholder, *c.grey != 0);
        EXPECT_EQ(typed, *c.typed != 0);
    }
}
