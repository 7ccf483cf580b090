/*
 * Opens a GLFW window with an OpenGL ES 2 context and passes its mouse and keyboard events either
 * to the game's input or to the on-screen keyboard. GLFW calls plain functions, so each callback
 * finds its object through the window's user pointer and forwards to a member. While the keyboard
 * panel is active it takes the events and the game gets none. Presses the panel took are
 * remembered, so that a release arriving after it closes can be kept from the game.
 */
#include "engine/platform/glfw/glfw_window.h"

#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>

#include <cstdio>

#include "engine/platform/keyboard/overlay_keyboard.h"

namespace engine {

namespace {
// Reading the error also clears it in GLFW, so this must run before another GLFW call can replace
// it.
std::string lastGlfwError() {
    const char* text = nullptr;
    glfwGetError(&text);
    return text ? text : "unknown error";
}
}  // namespace

GlfwWindow::GlfwWindow(GlfwWindowDesc desc) {
    if (!glfwInit()) {
        error_ = "cannot start GLFW: " + lastGlfwError();
        return;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_RESIZABLE, desc.resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_VISIBLE, desc.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 16);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    window_ = glfwCreateWindow(desc.width, desc.height, desc.title.c_str(), nullptr, nullptr);
    if (!window_) {
        error_ = "cannot open an OpenGL ES 2 window: " + lastGlfwError();
        // The destructor returns early when there is no window, so GLFW has to be shut down here.
        glfwTerminate();
        return;
    }
    glfwMakeContextCurrent(window_);
    // The swap interval belongs to the current context, so this has to follow
    // glfwMakeContextCurrent.
    setVsync(desc.vsync);
    // The callbacks below reach this object by its address, so it must stay where it is for as
    // long as the window lives.
    glfwSetWindowUserPointer(window_, this);
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int b, int a, int) { self(w)->onMouseButton(b, a); });
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) { self(w)->onCursor(x, y); });
    glfwSetKeyCallback(window_, [](GLFWwindow* w, int k, int, int a, int) { self(w)->onKey(k, a); });
    glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned c) { self(w)->onChar(c); });
    // Sizes are asked for once and then kept from these events: asking every frame is a round trip to the
    // display each time.
    glfwGetWindowSize(window_, &width_, &height_);
    glfwGetFramebufferSize(window_, &framebuffer_.width, &framebuffer_.height);
    glfwSetWindowSizeCallback(window_, [](GLFWwindow* w, int width, int height) {
        self(w)->width_ = width;
        self(w)->height_ = height;
    });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int width, int height) {
        self(w)->framebuffer_ = {width, height};
    });
}

GlfwWindow::~GlfwWindow() {
    if (!window_) return;
    // Shared contexts must be destroyed before this object: glfwTerminate destroys every window
    // still open, which would leave them holding a dead handle.
    glfwDestroyWindow(window_);
    glfwTerminate();
}

GlfwWindow* GlfwWindow::self(GLFWwindow* w) { return static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w)); }

// Keeps the bare pointers without owning them, so both objects must outlive their use here. Either
// may be null, and the handlers test before using them.
void GlfwWindow::connect(Input* input, OverlayKeyboard* keyboard) {
    input_ = input;
    keyboard_ = keyboard;
}

void GlfwWindow::pollEvents() {
    if (window_) glfwPollEvents();
}

void GlfwWindow::setSize(int width, int height) {
    if (window_) glfwSetWindowSize(window_, width, height);
}

void GlfwWindow::swapBuffers() {
    if (window_) glfwSwapBuffers(window_);
}

// Without a window this reports true, so a loop waiting on it ends at once after a failed start.
bool GlfwWindow::closeRequested() const { return !window_ || glfwWindowShouldClose(window_); }

void GlfwWindow::setVsync(bool on) {
    if (window_) glfwSwapInterval(on ? 1 : 0);
}

std::unique_ptr<GlfwSharedContext> GlfwWindow::sharedContext() {
    if (!window_) return nullptr;
    // The window's own hints still hold (GLES 2 through EGL); only this one is hidden and tiny.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    // Passing window_ as the last argument makes the two contexts share objects such as textures.
    // The new context is not made current here; that is left to makeCurrent on the thread that
    // will use it.
    GLFWwindow* hidden = glfwCreateWindow(1, 1, "", nullptr, window_);
    if (!hidden) return nullptr;
    return std::make_unique<GlfwSharedContext>(hidden);
}

// GLFW requires that the context is not current on another thread at this point, so a worker must
// call release first.
GlfwSharedContext::~GlfwSharedContext() { glfwDestroyWindow(window_); }

void GlfwSharedContext::makeCurrent() { glfwMakeContextCurrent(window_); }

void GlfwSharedContext::release() { glfwMakeContextCurrent(nullptr); }

double GlfwWindow::time() const { return glfwGetTime(); }

Vec2 GlfwWindow::position() const {
    int x = 0, y = 0;
    if (window_) glfwGetWindowPos(window_, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Needs a current context: without one glGetString gives null, which shows up as "?".
std::string GlfwWindow::glDescription() const {
    auto text = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", " + text(GL_VERSION);
}

Vec2 GlfwWindow::toPixels(double x, double y) const {
    // Cursor positions come in window units from the top-left; the game wants framebuffer pixels
    // from the bottom-left.
    ScreenSize fb = framebuffer_;
    int ww = width_, wh = height_;
    // A window of size zero gets a scale of 1 instead of a division by zero. With an 800x600
    // window and a 1600x1200 framebuffer, the cursor at (100, 50) becomes pixel (200, 1100).
    double sx = ww > 0 ? double(fb.width) / ww : 1.0, sy = wh > 0 ? double(fb.height) / wh : 1.0;
    return {static_cast<float>(x * sx), static_cast<float>((wh - y) * sy)};
}

void GlfwWindow::onMouseButton(int button, int action) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || !input_) return;
    double x = 0, y = 0;
    glfwGetCursorPos(window_, &x, &y);
    Vec2 p = toPixels(x, y);
    if (keyboard_ && keyboard_->active()) {
        ScreenSize fb = framebufferSize();
        if (action == GLFW_PRESS) panelPress_ = keyboard_->press(p, fb.width, fb.height);
        return;
    }
    // When a press closes the panel, its release arrives with the panel already inactive.
    // Swallowing it spares the game a pointerUp that had no pointerDown.
    if (action == GLFW_RELEASE && panelPress_) {
        panelPress_ = false;
        return;
    }
    if (action == GLFW_PRESS) input_->pointerDown(p);
    else if (action == GLFW_RELEASE) input_->pointerUp(p);
}

void GlfwWindow::onCursor(double x, double y) {
    if (input_ && !(keyboard_ && keyboard_->active())) input_->pointerMove(toPixels(x, y));
}

void GlfwWindow::onKey(int key, int action) {
    if (keyboard_ && keyboard_->active()) {
        // While the panel is open these keys edit the text; none of them is the game's back key.
        if (action == GLFW_RELEASE) {
            panelKeys_.erase(key);
            return;
        }
        // Held keys arrive here again as repeats, so Backspace goes on deleting, while Escape acts
        // on the first press only.
        panelKeys_.insert(key);
        if (key == GLFW_KEY_BACKSPACE) keyboard_->backspace();
        else if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) keyboard_->enter();
        else if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) keyboard_->escape();
        return;
    }
    // If Escape was pressed while the panel was open and closed it, the key is still in
    // panelKeys_, so its release is dropped here and does not also count as back.
    if (action == GLFW_RELEASE && panelKeys_.erase(key)) return;
    if (action == GLFW_RELEASE && (key == GLFW_KEY_ESCAPE || key == GLFW_KEY_BACKSPACE) && input_)
        input_->backReleased();
}

// Text comes from GLFW's character events, which already take layout and Shift into account,
// rather than from the key codes in onKey.
void GlfwWindow::onChar(unsigned codepoint) {
    if (keyboard_ && keyboard_->active()) keyboard_->typeCodepoint(codepoint);
}

}  // namespace engine
