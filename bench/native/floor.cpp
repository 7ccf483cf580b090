// The floors the desktop game is measured against, in the game's own window setup: `clear` clears and
// swaps; `quad` also draws one full-screen blended textured quad per frame. Prints the same figures as
// `frogpond --stats`, so the two read side by side.
//   frog_floor clear|quad [--size WxH] [--frames N]
#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_stats.h"
#include "engine/platform/glfw/glfw_window.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The corner position doubles as the texture coordinate: -1 maps to 0 and 1 to 1, so one attribute
// is enough.
const char* kVertex = R"(
attribute vec2 aPos;
varying vec2 vUv;
void main() {
    vUv = aPos * 0.5 + 0.5;
    gl_Position = vec4(aPos, 0.0, 1.0);
})";
// Scales alpha along with colour. The picture's alpha of 200 becomes about 0.47, so roughly half
// of the clear colour shows through and the blend has real work to do. The precision line is
// required, since GLES2 fragment shaders have no default for floats.
const char* kFragment = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUv;
void main() { gl_FragColor = texture2D(uTexture, vUv) * 0.6; })";

GLuint shader(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

// A 512x512 picture with a little of everything, so sampling costs what a real picture costs.
GLuint makeTexture() {
    std::vector<uint8_t> px(512 * 512 * 4);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * 512 + x) * 4];
            // The casts keep the low eight bits, so the values wrap round into patterns that vary
            // across the picture.
            p[0] = static_cast<uint8_t>(x ^ y);
            p[1] = static_cast<uint8_t>(x * 3 + y);
            p[2] = static_cast<uint8_t>(y * 5);
            p[3] = 200;
        }
    GLuint t = 0;
    glGenTextures(1, &t);
    // The texture stays bound to unit 0, which is also a sampler uniform's default value, so main
    // can drop the returned name and never set uTexture.
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Only level 0 is uploaded. The default minifying filter wants mipmaps and would leave the
    // texture incomplete, so this setting is needed for the picture to show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before anything else, so every startup step is measured from the same moment and
    // includes creating the window.
    const auto started = Clock::now();
    bool quad = argc > 1 && std::strcmp(argv[1], "quad") == 0;
    if (argc < 2 || (!quad && std::strcmp(argv[1], "clear") != 0)) {
        std::fputs("usage: frog_floor clear|quad [--size WxH] [--frames N]\n", stderr);
        return 2;
    }
    int width = 1080, height = 1920, frames = 600;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
    }
    engine::GlfwWindowDesc wd;
    wd.width = width;
    wd.height = height;
    // With vsync on, swaps would wait for the display and the frame times would show its refresh
    // rate instead of the cost of drawing.
    wd.vsync = false;
    engine::GlfwWindow window(wd);
    if (!window.ok()) {
        std::fprintf(stderr, "frog_floor: %s\n", window.error().c_str());
        return 1;
    }
    app::FrameStats stats;
    stats.startupStep("window", since(started));
    GLuint program = 0, buffer = 0;
    if (quad) {
        program = glCreateProgram();
        glAttachShader(program, shader(GL_VERTEX_SHADER, kVertex));
        glAttachShader(program, shader(GL_FRAGMENT_SHADER, kFragment));
        // Attribute locations take effect at link time, so this must come before glLinkProgram for
        // index 0 below to be aPos.
        glBindAttribLocation(program, 0, "aPos");
        glLinkProgram(program);
        glUseProgram(program);
        makeTexture();
        // Lower left, lower right, upper left, upper right: in strip order these make two
        // triangles that cover the whole screen.
        const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        // Refers to the buffer bound at this moment, so the bind above has to come first. Stride 0
        // means the pairs are tightly packed.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glEnable(GL_BLEND);
        // Premultiplied blending: the source is added as it is and the background is scaled by one
        // minus the source alpha.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    stats.startupStep("program and picture", since(started));
    // The framebuffer can differ in size from the window asked for, so the viewport and the report
    // both use this one.
    engine::ScreenSize fb = window.framebufferSize();
    for (int frame = 1; frame <= frames; ++frame) {
        auto frameStart = Clock::now();
        window.pollEvents();
        glViewport(0, 0, fb.width, fb.height);
        glClearColor(0.05f, 0.3f, 0.33f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (quad) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        if (frame == 1) stats.startupStep("first draw", since(started));
        window.swapBuffers();
        // The first frame goes into the startup figures and is kept out of the ordinary frame
        // times.
        if (frame == 1) {
            stats.startupStep("first swap", since(started));
            stats.firstFrame(since(started));
        } else stats.frame(since(frameStart));
        // Leaves the first 30 frames as warm-up. A run shorter than 31 frames never gets here.
        if (frame == 31) stats.steadyFrom(31);
    }
    std::fputs(stats.report(fb.width, fb.height, window.glDescription()).c_str(), stdout);
    return 0;
}
