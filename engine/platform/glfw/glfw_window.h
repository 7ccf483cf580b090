#pragma once
// The desktop window: an OpenGL ES 2 context through EGL, the mouse as the pointer, Escape and
// Backspace as the back key, typed characters for the keyboard panel. Does not draw anything.
#include <memory>
#include <set>
#include <string>

#include "engine/core/input.h"
#include "engine/core/scene/camera_math.h"

struct GLFWwindow;

namespace engine {

class OverlayKeyboard;

// A hidden context that shares the window's textures, for uploading on a thread of its own. Made and
// destroyed on the window's thread; made current on the other.
class GlfwSharedContext {
public:
    explicit GlfwSharedContext(GLFWwindow* hidden) : window_(hidden) {}
    ~GlfwSharedContext();
    GlfwSharedContext(const GlfwSharedContext&) = delete;
    GlfwSharedContext& operator=(const GlfwSharedContext&) = delete;
    void makeCurrent();
    // Lets the context go on the calling thread.
    static void release();

private:
    GLFWwindow* window_;
};

struct GlfwWindowDesc {
    int width = 540;  // window units; the framebuffer may hold more pixels on a high-DPI screen
    int height = 960;
    std::string title = "Frog Pond";
    bool resizable = true;
    bool visible = true;
    bool vsync = true;
};

class GlfwWindow {
public:
    explicit GlfwWindow(GlfwWindowDesc desc = {});
    ~GlfwWindow();
    GlfwWindow(const GlfwWindow&) = delete;
    GlfwWindow& operator=(const GlfwWindow&) = delete;

    // False when no window or context could be made; error() says why.
    bool ok() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }

    // Input goes to the game, or to the keyboard panel while it is open.
    void connect(Input* input, OverlayKeyboard* keyboard);
    // Handles the window's events; call once per frame before the step.
    void pollEvents();
    void swapBuffers();
    bool closeRequested() const;
    void setVsync(bool on);

    // The framebuffer in pixels: what the renderer draws and the engine's screen size. Kept from the
    // window's resize events, so asking costs no round trip to the display.
    ScreenSize framebufferSize() const { return framebuffer_; }
    // Asks for a new size in window units; the sizes above follow once the system has resized it.
    void setSize(int width, int height);
    double time() const;
    // Top-left corner of the window on the desktop, in window units.
    Vec2 position() const;
    // The context's "GL_RENDERER" and "GL_VERSION" line.
    std::string glDescription() const;
    // Null when the system cannot share this context.
    std::unique_ptr<GlfwSharedContext> sharedContext();

private:
    static GlfwWindow* self(GLFWwindow* w);
    Vec2 toPixels(double x, double y) const;
    void onMouseButton(int button, int action);
    void onCursor(double x, double y);
    void onKey(int key, int action);
    void onChar(unsigned codepoint);

    GLFWwindow* window_ = nullptr;
    std::string error_;
    Input* input_ = nullptr;
    OverlayKeyboard* keyboard_ = nullptr;
    int width_ = 0, height_ = 0;  // window units
    ScreenSize framebuffer_{0, 0};
    // Keys and a press that began on the keyboard panel; their release is the panel's too.
    std::set<int> panelKeys_;
    bool panelPress_ = false;
};

}  // namespace engine
