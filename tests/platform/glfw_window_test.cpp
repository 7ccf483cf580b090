// Drives a real window with synthetic X events (XTest) and checks what reaches the game; runs under Xvfb.
#include "engine/platform/glfw/glfw_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/keyboard/overlay_keyboard.h"

// Last: Xlib defines macros (None, Bool, ...) that collide with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int kWidth = 100, kHeight = 120;

class GlfwWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<engine::GlfwWindow>(engine::GlfwWindowDesc{kWidth, kHeight, "input", false});
        ASSERT_TRUE(window_->ok()) << window_->error();
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        window_->connect(&input_, &keyboard_);
        settle();
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }
    // Lets the X server deliver what was sent and the window handle it.
    void settle() {
        XSync(display_, False);
        for (int i = 0; i < 20; ++i) {
            window_->pollEvents();
            XSync(display_, False);
        }
    }
    // Window point, top-left origin, in window units (the framebuffer has the same size here).
    void moveTo(int x, int y) {
        engine::Vec2 at = window_->position();
        XTestFakeMotionEvent(display_, -1, static_cast<int>(at.x) + x, static_cast<int>(at.y) + y, 0);
        settle();
    }
    void click() {
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        settle();
    }
    void key(KeySym sym) {
        KeyCode code = XKeysymToKeycode(display_, sym);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        settle();
    }
    // Takes this frame's input as the engine would.
    std::vector<engine::PointerEvent> frame() { return input_.beginFrame(); }

    std::unique_ptr<engine::GlfwWindow> window_;
    Display* display_ = nullptr;
    engine::Input input_;
    engine::OverlayKeyboard keyboard_;
};

}  // namespace

TEST_F(GlfwWindowTest, aClickArrivesInFramebufferPixelsFromTheBottomLeft) {
    struct Case {
        int x, y;
        engine::Vec2 pixel;
    };
    for (const auto& c : std::initializer_list<Case>{{10, 10, {10, kHeight - 10}}, {80, 100, {80, kHeight - 100}}}) {
        SCOPED_TRACE(c.y);
        moveTo(c.x, c.y);
        frame();
        click();
        auto events = frame();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].kind, engine::PointerEvent::Kind::Down);
        EXPECT_EQ(events[1].kind, engine::PointerEvent::Kind::Up);
        EXPECT_EQ(events[0].position, c.pixel);
        EXPECT_EQ(events[1].position, c.pixel);
    }
}

// Sizes come from the window's resize events, not from asking the display each frame: after a resize the
// framebuffer size and the pixels a click lands on follow the new size.
TEST_F(GlfwWindowTest, aResizedWindowReportsItsNewSizeAndClicksFollowIt) {
    constexpr int w = 160, h = 90;
    window_->setSize(w, h);
    settle();
    EXPECT_EQ(window_->framebufferSize().width, w);
    EXPECT_EQ(window_->framebufferSize().height, h);
    moveTo(150, 10);
    frame();
    click();
    auto events = frame();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].position, (engine::Vec2{150, h - 10}));
}

TEST_F(GlfwWindowTest, escapeAndBackspaceAreTheBackKeyUnlessTheKeyboardPanelIsOpen) {
    moveTo(50, 50);  // keys go to the window under the pointer
    for (KeySym k : {XK_Escape, XK_BackSpace}) {
        key(k);
        frame();
        EXPECT_TRUE(input_.backReleasedThisFrame());
    }
    auto session = keyboard_.open("", {});
    key(XK_a);
    key(XK_b);
    key(XK_BackSpace);
    frame();
    EXPECT_EQ(session->text, "a");
    EXPECT_FALSE(input_.backReleasedThisFrame());
    // Escape cancels the panel; its release must not then count as the game's back key.
    key(XK_Escape);
    frame();
    EXPECT_TRUE(session->done);
    EXPECT_TRUE(session->cancelled);
    EXPECT_FALSE(input_.backReleasedThisFrame());
    // A click while the panel is open stays with the panel.
    keyboard_.open("", {});
    frame();
    click();
    EXPECT_TRUE(frame().empty());
}
