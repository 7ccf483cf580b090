#include "engine/platform/gles2/gles2_renderer.h"

#include <GLES2/gl2.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <future>

#include "engine/core/engine.h"
#include "engine/core/pictures/page_texels.h"
#include "engine/platform/gles2/scene_sharp_copies.h"
#include "engine/platform/gles2/seam_cut.h"
#include "engine/platform/process_memory.h"

namespace engine {

namespace {

// A frame of this game is a few hundred quads; a longer batch is drawn in parts. 16-bit indices reach
// 16384 quads, but the vertex buffer (and the software renderer's copy of it) is memory kept for nothing.
constexpr size_t kMaxQuads = 1024;
// A shrunk picture is read from the one mip level nearest its size: blending two levels reads twice the
// texels at every pixel, which a software renderer feels and the eye does not.
constexpr GLint kShrunkFilter = GL_LINEAR_MIPMAP_NEAREST;

// aRect is the picture's rectangle on its page (corner, then size) and aMode.x tells the fragment
// shader to wrap inside it. Both are the same at a quad's four corners, so interpolation leaves
// them constant across it.
const char* kSpriteVertexShader = R"(
attribute vec3 aPos;
attribute vec2 aUv;
attribute vec4 aRect;
attribute vec4 aColor;
attribute vec4 aMode;
uniform mat4 uProjection;
varying vec2 vUv;
varying vec4 vRect;
varying vec4 vColor;
varying float vWrap;
void main() {
    vUv = aUv;
    vRect = aRect;
    vColor = aColor;
    vWrap = aMode.x;
    gl_Position = uProjection * vec4(aPos, 1.0);
}
)";

// Put before every fragment shader.
const char* kFragmentPrecision = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;  // atlas coordinates need more than a phone's mediump holds
#else
precision mediump float;
#endif
)";

// Pictures come premultiplied and tints on the way in, so a picture is one multiply per pixel; on a
// software renderer at phone resolution that is most of the frame. A picture that repeats wraps inside
// its rectangle on the page (vWrap 1); any other stays inside [0, 1] of it.
const char* kSpriteFragmentShader = R"(
uniform sampler2D uPage;
varying vec2 vUv;
varying vec4 vRect;
varying vec4 vColor;
varying float vWrap;
void main() {
    vec2 t = mix(vUv, fract(vUv), vWrap);
    gl_FragColor = texture2D(uPage, vRect.xy + t * vRect.zw) * vColor;
}
)";

// Shares the sprite's vertex layout: aRect goes unread, and aMode's y and z carry the edge
// softness and the outline's edge that pushText wrote.
const char* kTextVertexShader = R"(
attribute vec3 aPos;
attribute vec2 aUv;
attribute vec4 aRect;
attribute vec4 aColor;
attribute vec4 aMode;
attribute vec4 aOutline;
uniform mat4 uProjection;
varying vec2 vUv;
varying vec4 vColor;
varying vec4 vOutline;
varying vec2 vText;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vText = aMode.yz;
    gl_Position = uProjection * vec4(aPos, 1.0);
}
)";

// Text reads a signed distance from the atlas: vText = (edge softness, outline edge). Colours come
// in straight and leave premultiplied.
const char* kTextFragmentShader = R"(
uniform sampler2D uTexture;
uniform float uEdge;
varying vec2 vUv;
varying vec4 vColor;
varying vec4 vOutline;
varying vec2 vText;
void main() {
    float d = texture2D(uTexture, vUv).a;
    float soft = vText.x;
    float fill = smoothstep(uEdge - soft, uEdge + soft, d);
    float ring = smoothstep(vText.y - soft, vText.y + soft, d) * vOutline.a;
    float alpha = max(fill * vColor.a, ring);
    vec3 rgb = mix(vOutline.rgb, vColor.rgb, vOutline.a > 0.0 ? fill : 1.0);
    gl_FragColor = vec4(rgb * alpha, alpha);
}
)";

// The ground's pieces come with both pictures' page coordinates worked out per corner (see seam_cut.h).
const char* kGroundVertexShader = R"(
attribute vec3 aPos;
attribute vec4 aUv;
attribute vec4 aColor;
attribute vec4 aColor2;
uniform mat4 uProjection;
varying vec4 vUv;
varying vec4 vColor;
varying vec4 vColor2;
void main() {
    vUv = aUv;
    vColor = aColor;
    vColor2 = aColor2;
    gl_Position = uProjection * vec4(aPos, 1.0);
}
)";

// The opaque ground with the layer above it mixed in, as blending would have: layer + ground * (1 - a).
const char* kGroundFragmentShader = R"(
uniform sampler2D uBase;
uniform sampler2D uLayer;
varying vec4 vUv;
varying vec4 vColor;
varying vec4 vColor2;
void main() {
    vec4 ground = texture2D(uBase, vUv.xy) * vColor;
    vec4 layer = texture2D(uLayer, vUv.zw) * vColor2;
    gl_FragColor = layer + ground * (1.0 - layer.a);
}
)";

// Unlike the ground's, these quads are not cut at seams, so both rectangles and both wrap flags go
// through to the fragment shader, which finds the page position at each pixel.
const char* kUnderVertexShader = R"(
attribute vec3 aPos;
attribute vec4 aUv;
attribute vec4 aRect;
attribute vec4 aRect2;
attribute vec4 aColor;
attribute vec4 aColor2;
attribute vec4 aMode;
uniform mat4 uProjection;
varying vec4 vUv;
varying vec4 vRect;
varying vec4 vRect2;
varying vec4 vColor;
varying vec4 vColor2;
varying vec2 vWrap;
void main() {
    vUv = aUv;
    vRect = aRect;
    vRect2 = aRect2;
    vColor = aColor;
    vColor2 = aColor2;
    vWrap = aMode.xy;
    gl_Position = uProjection * vec4(aPos, 1.0);
}
)";

// A picture under the layer, drawn over the ground that already has the layer in it: its colour is what
// shows through the layer, plus the layer over its own coverage, so that blending it gives
// layer + (1 - layer a) * (picture + (1 - picture a) * ground), as two passes would.
const char* kUnderFragmentShader = R"(
uniform sampler2D uBase;
uniform sampler2D uLayer;
varying vec4 vUv;
varying vec4 vRect;
varying vec4 vRect2;
varying vec4 vColor;
varying vec4 vColor2;
varying vec2 vWrap;
void main() {
    vec4 picture = texture2D(uBase, vRect.xy + mix(vUv.xy, fract(vUv.xy), vWrap.x) * vRect.zw) * vColor;
    vec4 layer = texture2D(uLayer, vRect2.xy + mix(vUv.zw, fract(vUv.zw), vWrap.y) * vRect2.zw) * vColor2;
    gl_FragColor = vec4(picture.rgb * (1.0 - layer.a) + layer.rgb * picture.a, picture.a);
}
)";

// Every program binds these names to the same places; each reads the ones it needs.
const char* const kSpriteAttributes[] = {"aPos", "aUv", "aRect", "aColor", "aMode", "aOutline"};
// A name's place in the list is the attribute index that flush feeds, so the order must match the
// offsets there. The ground program declares only some of them; binding a name that a shader lacks
// does no harm.
const char* const kGroundAttributes[] = {"aPos", "aUv", "aRect", "aRect2", "aColor", "aColor2", "aMode"};

// Returns the shader's id, or 0 with the compiler's message in `error`; a failed shader is deleted
// here, so the caller has nothing to release.
unsigned compile(GLenum kind, const char* src, std::string& error) {
    GLuint s = glCreateShader(kind);
    // GLSL ES gives floats in a fragment shader no default precision, so the prefix has to come
    // before any declaration; vertex shaders have a default and get an empty string.
    const char* parts[] = {kind == GL_FRAGMENT_SHADER ? kFragmentPrecision : "", src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint okFlag = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &okFlag);
    if (!okFlag) {
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        error = std::string("shader: ") + buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A power of two has a single bit set, which v - 1 clears: 8 & 7 is 0, while 6 & 5 is 4. Zero and
// negative sizes are refused first.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Column-major matrix from pixels, with the origin at the bottom left, to clip space: x = 0 lands
// on -1 and x = w on 2 - 1 = 1. Depth always comes out 0.
void pixelMatrix(int w, int h, float m[16]) {
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f / static_cast<float>(w);
    m[5] = 2.0f / static_cast<float>(h);
    m[12] = -1;
    m[13] = -1;
    m[15] = 1;
}

// Points one attribute at the vertex buffer bound at the time of the call. `at` counts floats, not
// bytes, so V must be made of floats alone: 5 becomes byte offset 20, and the stride is the whole
// vertex.
template <typename V>
void attribute(GLuint index, int floats, size_t at) {
    glVertexAttribPointer(index, floats, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(V)),
                          reinterpret_cast<const void*>(at * sizeof(float)));
    glEnableVertexAttribArray(index);
}

// The colour a picture's tint multiplies by: premultiplied, as the pictures are.
Color premultiplied(Color c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

// A colour under a black shade of (1 - dim): its light scaled, its cover kept, so that blending what is
// drawn with it gives what the shade over it would have.
Color dimmed(Color c, float dim) { return {c.r * dim, c.g * dim, c.b * dim, c.a}; }

// A plain black quad over the whole screen only darkens what is under it, which the colours drawn
// under it can do as they are drawn: then it costs no pass of its own.
bool foldableShade(const OverlayItem& it, int w, int h) {
    return it.kind == OverlayItem::Kind::Quad && it.texture.empty() && it.color.r == 0 && it.color.g == 0 &&
           it.color.b == 0 && it.rect.x <= 0 && it.rect.y <= 0 && it.rect.x + it.rect.w >= float(w) &&
           it.rect.y + it.rect.h >= float(h);
}

}  // namespace

Gles2Renderer::Gles2Renderer(Gles2RendererDesc desc)
    : desc_(std::move(desc)), manifest_(AssetManifest::load(desc_.assetDir, desc_.contentDir)),
      book_(PictureBook::load(desc_.assetDir)), text_(StbTextDesc{desc_.fontDir}, desc_.fontPieces) {
    if (!manifest_.ok()) log_.once(manifest_.error() + "; pictures show white");
    if (!text_.error().empty()) log_.once(text_.error());
    if (desc_.enterUploads && desc_.leaveUploads)
        uploadAhead(desc_.firstScene, std::move(desc_.enterUploads), std::move(desc_.leaveUploads));

    if (!build(programs_[kSprite], kSpriteVertexShader, kSpriteFragmentShader, kSpriteAttributes, 6) ||
        !build(programs_[kText], kTextVertexShader, kTextFragmentShader, kSpriteAttributes, 6) ||
        !build(programs_[kGround], kGroundVertexShader, kGroundFragmentShader, kGroundAttributes, 7) ||
        !build(programs_[kUnder], kUnderVertexShader, kUnderFragmentShader, kGroundAttributes, 7)) {
        log_.info(error_);
        for (Program& pr : programs_) glDeleteProgram(pr.id), pr.id = 0;
        return;
    }
    // Every program is built: what the compiler keeps for the next one is memory held for nothing.
    glReleaseShaderCompiler();
    glUseProgram(programs_[kText].id);
    glUniform1f(glGetUniformLocation(programs_[kText].id, "uEdge"), text_.edgeValue());
    glUniform1i(glGetUniformLocation(programs_[kText].id, "uTexture"), kGlyphUnit);

    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    std::vector<uint16_t> indices(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        auto b = static_cast<uint16_t>(q * 4);
        uint16_t quad[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                            b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)};
        std::copy(quad, quad + 6, indices.begin() + static_cast<long>(q * 6));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(GroundVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
    vertices_.reserve(kMaxQuads * 4);

    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_.id);
    glBindTexture(GL_TEXTURE_2D, white_.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    white_.opaque = true;

    glGenTextures(1, &atlasTexture_);
}

// Compiles and links one program. On failure it returns false with the log in error_, frees what
// it made and leaves `out` untouched.
bool Gles2Renderer::build(Program& out, const char* vertex, const char* fragment, const char* const* attributes,
                          int attributeCount) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error_);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, error_) : 0;
    if (!vs || !fs) {
        // Deleting shader 0 is ignored, so this covers both cases: the vertex shader failed, or it
        // compiled and the fragment shader did not.
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Attribute places take effect at the next link, so they have to be bound before it.
    for (int i = 0; i < attributeCount; ++i) glBindAttribLocation(p, static_cast<GLuint>(i), attributes[i]);
    glLinkProgram(p);
    // The program keeps attached shaders alive; these calls only mark them to go when it does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        char buf[1024] = {};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        error_ = std::string("shader link: ") + buf;
        glDeleteProgram(p);
        return false;
    }
    out.id = p;
    // GL answers -1 for a uniform the program does not have. bindForBatch tests the sampler
    // locations for that, so one path serves four programs.
    out.uProjection = glGetUniformLocation(p, "uProjection");
    out.uPage = glGetUniformLocation(p, "uPage");
    out.uBase = glGetUniformLocation(p, "uBase");
    out.uLayer = glGetUniformLocation(p, "uLayer");
    return true;
}

Gles2Renderer::~Gles2Renderer() {
    // Comes before the ok() test because the thread may have been started even when the programs
    // failed to build, and destroying a std::thread that is still joinable ends the process.
    finishAhead();
    if (!ok()) return;
    // Pictures that could not be read hold a copy of white_, so its id may be here many times; it
    // is skipped and deleted once below.
    for (auto& [name, t] : textures_)
        if (t.id != white_.id) glDeleteTextures(1, &t.id);
    for (auto& [page, id] : pageTextures_) glDeleteTextures(1, &id);
    glDeleteTextures(1, &white_.id);
    glDeleteTextures(1, &atlasTexture_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    for (Program& p : programs_) glDeleteProgram(p.id);
}

const Gles2Renderer::Texture& Gles2Renderer::texture(const std::string& name) {
    if (name.empty()) return white_;
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    const TextureEntry* entry = manifest_.tryTexture(name);
    std::string path = entry ? entry->path : manifest_.assetDir() + "/" + name + ".png";
    bool repeat = entry && entry->repeat;
    int w = 0, h = 0, channels = 0;
    // PNG rows come top first; flipped so that texture coordinate (0, 0) is the picture's bottom-left.
    stbi_set_flip_vertically_on_load(1);
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        log_.once("texture " + name, "picture \"" + name + "\" not found (" + path + "); drawn white");
        return textures_.emplace(name, white_).first->second;
    }
    // Premultiplied, so filtering never pulls in the colour of transparent pixels.
    bool opaque = pictures::premultiplyTexels(pixels, static_cast<size_t>(w) * h);
    bool pot = powerOfTwo(w) && powerOfTwo(h);
    if (repeat && !pot) {
        log_.once("npot " + name, "picture \"" + name + "\" repeats but is not power-of-two sized; clamped");
        repeat = false;
    }
    Texture t;
    t.width = w;
    t.height = h;
    t.opaque = opaque;
    // Draw what is queued first: it may be waiting on the unit this picture is bound to.
    flush();
    glGenTextures(1, &t.id);
    glActiveTexture(GL_TEXTURE0 + kLooseUnit);
    glBindTexture(GL_TEXTURE_2D, t.id);
    boundLoose_ = t.id;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (pot) {
        // Made here rather than by glGenerateMipmap, which a software renderer runs far slower.
        std::vector<uint8_t> level(pixels, pixels + static_cast<size_t>(w) * h * 4), next;
        int lw = w, lh = h;
        for (int l = 1; lw > 1 || lh > 1; ++l) {
            int nw = 0, nh = 0;
            pictures::halve(level.data(), lw, lh, next, nw, nh);
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
            level.swap(next);
            lw = nw;
            lh = nh;
        }
    }
    stbi_image_free(pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, pot ? kShrunkFilter : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return textures_.emplace(name, t).first->second;
}

PictureLook Gles2Renderer::look(const std::string& name, bool ownTexture) {
    PictureLook l;
    if (const PagePicture* p = ownTexture ? nullptr : book_.find(scene_, name)) {
        auto at = std::find(scenePages_.begin(), scenePages_.end(), p->page) - scenePages_.begin();
        if (at < static_cast<long>(scenePages_.size()) && pageTextures_.count(p->page)) {
            PictureLook page = pageLook(book_, *p, static_cast<int>(at));
            if (size_t(scene_) < covers_.size())
                if (auto c = covers_[size_t(scene_)].find(name); c != covers_[size_t(scene_)].end())
                    page.cover = &c->second;
            if (auto sharp = sharpUnits_.find(name); sharp != sharpUnits_.end()) {
                // The copy is the whole of its texture; sizes and batching stay the page's.
                page.slot = sharp->second;
                page.place.u0 = page.place.v0 = 0;
                page.place.du = page.place.dv = 1;
            }
            return page;
        }
    }
    l.opaque = texture(name).opaque;
    return l;
}

// Fills the texture bound to the active unit from the page's file; the caller binds it first, and
// deletes it when this returns false. It uses only its argument and GL, since the upload thread
// calls it as well as the drawing thread.
bool Gles2Renderer::uploadPage(const PageFile& file) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    int given = 0;  // levels
    bool read = PictureBook::readPage(file, [&given](int level, int w, int h, int row, int rows, const uint8_t* rgba) {
        // A level may come in strips, so it is counted at its first row only.
        if (row == 0) ++given;
        if (rows == h) return glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Storage for the whole level is made at its first strip and then filled piece by piece:
        // 1024 rows in strips of 256 take one empty allocation and four sub-image calls.
        if (row == 0) glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, row, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    });
    if (!read) return false;
    bool mipmapped = file.levels > 1;
    // The page promises smaller levels but its file gave only the largest, so the driver makes
    // them; the mipmap filter below would find the texture incomplete without them.
    if (mipmapped && given == 1) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? kShrunkFilter : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeating pictures wrap in the shader, inside their own rectangle.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// The page is not entered in pageTextures_, and that absence is what makes look() send its
// pictures to textures of their own.
void Gles2Renderer::pageFailed(int index, unsigned id) {
    glDeleteTextures(1, &id);
    const std::string& path = book_.pages()[static_cast<size_t>(index)].path;
    log_.once("page " + path, "texture page " + path + " unreadable; its pictures load one by one");
}

void Gles2Renderer::uploadAhead(int scene, std::function<void()> enter, std::function<void()> leave) {
    finishAhead();
    if (scene == scene_) return;
    std::vector<std::pair<int, unsigned>> pages;
    // The pages usePages will bind, in its slots.
    std::vector<int> wanted = book_.scenePages(scene);
    if (wanted.size() > static_cast<size_t>(kPageSlots)) wanted.resize(kPageSlots);
    for (int index : wanted) {
        if (pageTextures_.count(index) || book_.pages()[static_cast<size_t>(index)].width == 0) continue;
        GLuint id = 0;
        glGenTextures(1, &id);
        pages.emplace_back(index, id);
    }
    if (pages.empty()) return;
    std::vector<std::pair<std::string, unsigned>> sharp = newSharpCopies(scene);
    // Worked out beside the upload, which mostly waits on the page files.
    std::future<std::vector<SharpTexels>> doubled = std::async(std::launch::async, [this, scene, sharp] {
        return sharpTexels(scene, sharp);
    });
    aheadSharpScene_ = -1;
    // Names are made here, so they belong to this context's share group before the thread fills them.
    glFlush();
    ahead_ = std::thread([this, scene, pages, sharp, doubled = std::move(doubled), enter = std::move(enter),
                          leave = std::move(leave)]() mutable {
        enter();
        for (auto& [index, id] : pages) {
            glBindTexture(GL_TEXTURE_2D, id);
            if (!uploadPage(book_.pages()[static_cast<size_t>(index)])) id = 0;
        }
        if (fillSharpCopies(sharp, doubled.get())) aheadSharpScene_ = scene;
        glBindTexture(GL_TEXTURE_2D, 0);
        // Everything is in the textures before the drawing context samples them.
        glFinish();
        leave();
        aheadDone_ = std::move(pages);
    });
    aheadPages_.clear();
    for (const auto& p : pages) aheadPages_.push_back(p);
    aheadSharp_ = std::move(sharp);
}

// Waits for the upload and takes over its pages on the drawing thread, the only one that touches
// pageTextures_. With no upload under way it returns at once, so callers need not ask first.
void Gles2Renderer::finishAhead() {
    if (!ahead_.joinable()) return;
    ahead_.join();
    for (size_t i = 0; i < aheadDone_.size(); ++i) {
        auto [index, id] = aheadDone_[i];
        // The page is only recorded here; usePages binds it to its slot.
        if (id) pageTextures_[index] = id;
        else pageFailed(index, aheadPages_[i].second);
    }
    aheadDone_.clear();
    aheadPages_.clear();
}

void Gles2Renderer::usePages(int scene) {
    if (scene == scene_) return;
    finishAhead();
    flush();
    scene_ = scene;
    std::fill(std::begin(slotMips_), std::end(slotMips_), -1);
    scenePages_ = book_.scenePages(scene);
    if (scenePages_.size() > static_cast<size_t>(kPageSlots)) scenePages_.resize(kPageSlots);
    letGoOfLastScene();
    for (size_t slot = 0; slot < scenePages_.size(); ++slot) {
        int index = scenePages_[slot];
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
        if (auto it = pageTextures_.find(index); it != pageTextures_.end()) {
            glBindTexture(GL_TEXTURE_2D, it->second);
            continue;
        }
        const PageFile& file = book_.pages()[static_cast<size_t>(index)];
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        if (!uploadPage(file)) {
            pageFailed(index, id);
            continue;
        }
        pageTextures_[index] = id;
    }
    glActiveTexture(GL_TEXTURE0);
    makeSharpCopies(scene);
#ifndef __EMSCRIPTEN__
    prefetch_.ahead(book_, scene);
#endif
    // What the loading itself took is freed by now.
    returnFreedMemory();
}

void Gles2Renderer::letGoOfLastScene() {
    // Its pages and sharp copies go before the next scene's arrive, so that two scenes' pictures are never
    // held at once.
    bool freed = !sharpTextures_.empty();
    if (freed) glDeleteTextures(static_cast<GLsizei>(sharpTextures_.size()), sharpTextures_.data());
    sharpTextures_.clear();
    sharpUnits_.clear();
    for (auto it = pageTextures_.begin(); it != pageTextures_.end();) {
        if (std::find(scenePages_.begin(), scenePages_.end(), it->first) == scenePages_.end()) {
            glDeleteTextures(1, &it->second);
            it = pageTextures_.erase(it);
            freed = true;
        } else {
            ++it;
        }
    }
    if (!freed) return;
    // A driver keeps a deleted texture while the state of its last draw still names it, which lasts until
    // the next draw: one that samples nothing but white and covers no pixel lets them go now.
    const Vec3 nowhere[4] = {};
    const float uv[8] = {};
    bindForBatch({kSprite, true, -1, -1, white_.id});
    pushQuad(nowhere, uv, {0, 0, 0, 0}, PictureLook{});
    flush();
    returnFreedMemory();
}

void Gles2Renderer::reloadPictures() {
    finishAhead();
    flush();
    for (auto& [index, id] : pageTextures_) glDeleteTextures(1, &id);
    pageTextures_.clear();
    for (auto& [name, t] : textures_)
        if (t.id != white_.id) glDeleteTextures(1, &t.id);
    textures_.clear();
    scene_ = -2;
}

bool Gles2Renderer::fillSharpCopies(const std::vector<std::pair<std::string, unsigned>>& copies,
                                    const std::vector<SharpTexels>& doubled) const {
    bool all = doubled.size() == copies.size();
    // Filled on the copies' own first unit: the pages stay bound to theirs.
    glActiveTexture(GL_TEXTURE0 + kSharpUnit);
    for (size_t i = 0; i < copies.size() && i < doubled.size(); ++i) {
        const SharpTexels& d = doubled[i];
        if (d.texels.empty()) {
            all = false;
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, copies[i].second);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, d.texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glActiveTexture(GL_TEXTURE0);
    return all;
}

std::vector<std::pair<std::string, unsigned>> Gles2Renderer::newSharpCopies(int scene) {
    std::vector<std::pair<std::string, unsigned>> copies;
#ifndef __EMSCRIPTEN__
    // A browser's GPU filters for nothing, and the copies would be four times the memory.
    for (std::string& name : sharpCopiesWanted(book_, scene)) {
        GLuint id = 0;
        glGenTextures(1, &id);
        copies.emplace_back(std::move(name), id);
    }
#else
    (void)scene;
#endif
    return copies;
}

std::vector<SharpTexels> Gles2Renderer::sharpTexels(int scene,
                                                    const std::vector<std::pair<std::string, unsigned>>& copies) const {
    std::vector<std::string> names;
    for (const auto& [name, id] : copies) names.push_back(name);
    return doubleSharpCopies(book_, scene, names);
}

void Gles2Renderer::makeSharpCopies(int scene) {
    std::vector<std::pair<std::string, unsigned>> copies;
    bool filled = aheadSharpScene_ == scene;
    if (filled) copies.swap(aheadSharp_);
    for (const auto& [name, id] : aheadSharp_) glDeleteTextures(1, &id);
    aheadSharp_.clear();
    aheadSharpScene_ = -1;
    if (!filled) {
        copies = newSharpCopies(scene);
        filled = fillSharpCopies(copies, sharpTexels(scene, copies));
    }
    if (!filled) log_.once("sharp copies", "a ground picture's page did not read again; it is filtered as before");
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    for (const auto& [name, id] : copies) {
        sharpTextures_.push_back(id);
        int unit = kSharpUnit + static_cast<int>(sharpUnits_.size());
        // A copy that did not fill, or finds no unit, is let go with the rest; its picture stays on its page.
        if (!filled || unit >= units || !book_.find(scene, name)) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, id);
        sharpUnits_[name] = unit;
    }
    glActiveTexture(GL_TEXTURE0);
}

// Brings the glyph texture up to date with the CPU's atlas. An unchanged version costs one
// comparison, so drawText can call it for each text.
void Gles2Renderer::uploadAtlas() {
    if (atlasVersion_ == text_.atlasVersion()) return;
    // Text already queued has texture coordinates worked out for the old atlas, which may have had
    // another size.
    flush();
    glActiveTexture(GL_TEXTURE0 + kGlyphUnit);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // The atlas has one byte per pixel, so its rows need not be a multiple of four long; with the
    // usual alignment of 4, GL would then skip bytes at the end of each row. It is put back below
    // for RGBA uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int size = text_.atlasSize();
    // A new size needs new storage; at the same size the texels are replaced in place, and the
    // filters set the first time still hold.
    if (size != atlasUploadedSize_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, size, size, 0, GL_ALPHA, GL_UNSIGNED_BYTE, text_.atlasPixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlasUploadedSize_ = size;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_ALPHA, GL_UNSIGNED_BYTE, text_.atlasPixels().data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
    atlasVersion_ = text_.atlasVersion();
}

// Makes GL ready for a quad with these settings and leaves room for its four vertices; callers
// push only after it. Nothing is flushed while the settings stay equal and the queue has space.
void Gles2Renderer::bindForBatch(const Batch& want) {
    size_t queued = want.program == kGround || want.program == kUnder ? groundVertices_.size() : vertices_.size();
    // A full queue holds 4096 vertices: at 4092 one more quad fits, at 4096 the batch is sent
    // first.
    if (want == batch_ && queued + 4 <= kMaxQuads * 4) return;
    flush();
    if (want.blend != batch_.blend) {
        // An opaque picture needs no read of what lies under it, which a software renderer feels.
        if (want.blend) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
    }
    Program& p = programs_[want.program];
    if (want.program != batch_.program) glUseProgram(p.id);
    // Each program keeps its own copy of the matrix, so a changed one is uploaded only when a
    // program is next used. The version number shows which programs are behind.
    if (p.projectionVersion != projectionVersion_) {
        glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, projection_);
        p.projectionVersion = projectionVersion_;
    }
    // Zero means the batch uses no texture of its own, so whatever is bound to the loose unit may
    // stay there.
    if (want.loose != 0 && want.loose != boundLoose_) {
        glActiveTexture(GL_TEXTURE0 + kLooseUnit);
        glBindTexture(GL_TEXTURE_2D, want.loose);
        glActiveTexture(GL_TEXTURE0);
        boundLoose_ = want.loose;
    }
    // Samplers are told which unit to read; every page stays bound to its own.
    auto unit = [](int slot) { return slot < 0 ? kLooseUnit : slot; };
    // Setting a sampler acts on the program in use, which by now is p. A program without that
    // sampler has location -1 and is passed over.
    if (p.uPage >= 0) glUniform1i(p.uPage, unit(want.slot));
    if (p.uBase >= 0) glUniform1i(p.uBase, unit(want.slot));
    if (p.uLayer >= 0) glUniform1i(p.uLayer, unit(want.layerSlot));
    // Set last, because the flush above still needs the old batch's program and slots to draw what
    // was queued.
    batch_ = want;
}

// Sends the queued quads as one draw call and empties the queue; with nothing queued it does
// nothing. Changing program flushes first, so only one of the two vertex lists is filled at a
// time.
void Gles2Renderer::flush() {
    if (vertices_.empty() && groundVertices_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    size_t count = 0;
    // The two layouts share these places but use different numbers of them. A place left on from
    // the ground's layout would still point into the buffer with the ground's stride while sprites
    // are drawn.
    for (GLuint i = 0; i < 7; ++i) glDisableVertexAttribArray(i);
    if (!groundVertices_.empty()) {
        using V = GroundVertex;
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(groundVertices_.size() * sizeof(V)),
                        groundVertices_.data());
        // Place, number of floats, and offset in floats; they follow the order in which drawGround
        // fills a vertex.
        attribute<V>(0, 3, 0);
        attribute<V>(1, 4, 3);
        attribute<V>(2, 4, 7);
        attribute<V>(3, 4, 11);
        attribute<V>(4, 4, 15);
        attribute<V>(5, 4, 19);
        attribute<V>(6, 4, 23);
        count = groundVertices_.size();
        groundVertices_.clear();
    } else {
        using V = Vertex;
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(V)), vertices_.data());
        attribute<V>(0, 3, 0);
        attribute<V>(1, 2, 3);
        attribute<V>(2, 4, 5);
        attribute<V>(3, 4, 9);
        // A vertex stores the outline (floats 13 to 16) before the mode (17 to 20), while the
        // attribute list names the mode first, so these two offsets run backwards.
        attribute<V>(4, 4, 17);
        attribute<V>(5, 4, 13);
        count = vertices_.size();
        vertices_.clear();
    }
    // The filter belongs to the texture and is read when the draw is issued, so it can wait until
    // the whole batch is known. One shrunk quad turns mipmaps on for the batch.
    useMipmaps(batch_.slot, shrunk_[0]);
    if (batch_.program == kGround || batch_.program == kUnder) useMipmaps(batch_.layerSlot, shrunk_[1]);
    shrunk_[0] = shrunk_[1] = false;
    // Four vertices make six indices: 12 queued vertices draw 18. The null pointer means the start
    // of the bound index buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
}

// Switches a page between its mipmaps and its largest level. Textures of their own (slot -1) and
// slots past the scene's pages keep the filter they were given.
void Gles2Renderer::useMipmaps(int slot, bool on) {
    if (slot < 0 || slot >= static_cast<int>(scenePages_.size()) || slotMips_[slot] == int(on)) return;
    auto page = pageTextures_.find(scenePages_[static_cast<size_t>(slot)]);
    // A page with a single level stays as it was uploaded: a mipmap filter would make it
    // incomplete.
    if (page == pageTextures_.end() || book_.pages()[static_cast<size_t>(page->first)].levels <= 1) return;
    // Where nothing of the batch is drawn smaller than its picture, GL would read the largest level
    // alone anyway; without the mipmaps the software renderer skips working out a level at every pixel.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, on ? kShrunkFilter : GL_LINEAR);
    glActiveTexture(GL_TEXTURE0);
    slotMips_[slot] = on;
}

void Gles2Renderer::pushQuad(const Vec3 c[4], const float uv[8], Color color, const PictureLook& l, bool wrapped) {
    color = dimmed(premultiplied(color), dim_);
    // A texture of its own is the whole of its "page", and wraps or clamps by itself.
    PagePicture p = l.slot < 0 ? PagePicture{} : l.place;
    float wrap = l.slot >= 0 && wrapped ? 1.0f : 0.0f;
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({c[i].x,  c[i].y,  c[i].z,  uv[i * 2], uv[i * 2 + 1],
                             p.u0,    p.v0,    p.du,    p.dv,      color.r,
                             color.g, color.b, color.a, 0,         0,
                             0,       0,       wrap,    0,         0,
                             0});
}

void Gles2Renderer::pushText(const Vec3 c[4], const float uv[8], Color color, Color o, float soft, float outlineEdge) {
    color = dimmed(color, dim_);
    o = dimmed(o, dim_);
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({c[i].x, c[i].y, c[i].z,  uv[i * 2], uv[i * 2 + 1], 0,           0,
                             1,      1,      color.r, color.g,   color.b,       color.a,     o.r,
                             o.g,    o.b,    o.a,     0,         soft,          outlineEdge, 0});
}

void Gles2Renderer::setProjection(const float m[16]) {
    // Queued vertices were meant for the old matrix, so they are drawn before it is replaced.
    flush();
    std::copy(m, m + 16, projection_);
    ++projectionVersion_;
    // The next batch uploads the matrix to its program.
    batch_.program = -1;
}

// Queues one planned item through the path for its kind; the order of calls is the drawing order,
// back to front.
void Gles2Renderer::drawItem(const PlannedItem& it, const CameraPlan& cam) {
    switch (it.kind) {
        case PlannedItem::Kind::Label: drawLabelItem(*it.object, cam.pixelsPerUnit); return;
        case PlannedItem::Kind::Ground:
        case PlannedItem::Kind::Filler:
        case PlannedItem::Kind::Under: drawGround(it, cam); return;
        case PlannedItem::Kind::Quad: {
            Batch b{kSprite, it.blend, it.look.slot, -1, 0};
            // look() already loaded this picture during planning, so this is normally a lookup by
            // name.
            if (it.look.slot < 0) b.loose = texture(it.object->renderer()->shownTexture()).id;
            bindForBatch(b);
            // Marked after bindForBatch, whose flush clears the marks; set earlier, this quad's
            // mark would go to the batch before it.
            shrunk_[0] = shrunk_[0] || it.shrunk;
            pushQuad(it.corners, it.uv, it.tint, it.look, it.wrap);
            return;
        }
    }
}

void Gles2Renderer::drawGround(const PlannedItem& it, const CameraPlan& cam) {
    const Overlay& o = cam.overlay;
    bool filler = it.kind == PlannedItem::Kind::Filler, under = it.kind == PlannedItem::Kind::Under;
    // A filler stands for the cleared background: plain white tinted by it, written as it is.
    bindForBatch({under ? kUnder : kGround, under ? it.blend : false, filler ? -1 : it.look.slot, o.look.slot,
                  filler ? white_.id : 0});
    auto mark = [&] {
        shrunk_[0] = shrunk_[0] || it.shrunk;
        shrunk_[1] = shrunk_[1] || o.shrunk;
    };
    mark();
    Color layer = dimmed(premultiplied(o.tint), dim_);
    const PagePicture& lp = o.look.place;
    Color ground = dimmed(filler ? it.tint : premultiplied(it.tint), dim_);
    PagePicture gp = filler || it.look.slot < 0 ? PagePicture{} : it.look.place;
    auto vertex = [&](const Vec3& c, float u, float v, float u2, float v2) {
        groundVertices_.push_back({c.x,
                                   c.y,
                                   c.z,
                                   u,
                                   v,
                                   u2,
                                   v2,
                                   gp.u0,
                                   gp.v0,
                                   gp.du,
                                   gp.dv,
                                   lp.u0,
                                   lp.v0,
                                   lp.du,
                                   lp.dv,
                                   ground.r,
                                   ground.g,
                                   ground.b,
                                   ground.a,
                                   layer.r,
                                   layer.g,
                                   layer.b,
                                   layer.a,
                                   it.wrap ? 1.0f : 0.0f,
                                   o.wrap ? 1.0f : 0.0f,
                                   0,
                                   0});
    };
    if (under) {
        for (int i = 0; i < 4; ++i) {
            Vec2 uv2 = o.uvAt(it.corners[i]);
            vertex(it.corners[i], it.uv[i * 2], it.uv[i * 2 + 1], uv2.x, uv2.y);
        }
        return;
    }
    pieces_.clear();
    cutAtSeams(it, o, pieces_, seamCuts_);
    for (const GroundPiece& p : pieces_) {
        if (groundVertices_.size() + 4 > kMaxQuads * 4) {
            // The rest of the item goes into a draw of its own, sampled the same way.
            flush();
            mark();
        }
        for (int i = 0; i < 4; ++i)
            vertex(p.corners[i], gp.u0 + p.uv[i * 2] * gp.du, gp.v0 + p.uv[i * 2 + 1] * gp.dv,
                   lp.u0 + p.layerUv[i * 2] * lp.du, lp.v0 + p.layerUv[i * 2 + 1] * lp.dv);
    }
}

// Lays out a text and queues a quad per glyph. The frame gives the origin and the length of one
// layout unit along each axis, and linePixels is the letter height on screen, used only to set how
// soft the edges are.
void Gles2Renderer::drawText(std::string_view text, const TextLayoutParams& p, const Frame& f, Color color,
                             Color outline, float linePixels) {
    glyphs_.clear();
    // Layout comes before the upload, so that glyphs it adds to the atlas are in the texture
    // before their quads are drawn.
    text_.layout(text, p, glyphs_);
    if (text_.atlasFull()) log_.once("the glyph atlas is full; some letters are left out");
    if (glyphs_.empty()) return;
    uploadAtlas();
    bindForBatch({kText, true, -1, -1, 0});
    float atlas = static_cast<float>(text_.atlasSize());
    // Half a screen pixel of blur, measured in the atlas's distance units.
    float atlasPerScreen = linePixels > 0 ? static_cast<float>(text_.glyphPixels()) / linePixels : 1.0f;
    // Text shown at half the atlas's glyph size covers two atlas pixels per screen pixel, so its
    // edge is made twice as soft. The limits keep huge text from a zero-width step and tiny text
    // from fading away.
    float soft = std::clamp(0.6f * atlasPerScreen * text_.distancePerPixel(), 0.01f, 0.3f);
    // The outline ends at a lower distance value than the letter's edge, 8% of the glyph size
    // further out, but not under 0.05, where the field runs out.
    float ring = std::max(0.05f, text_.edgeValue() - 0.08f * text_.glyphPixels() * text_.distancePerPixel());
    Color o = outline.a > 0 ? outline : Color{0, 0, 0, 0};
    for (const GlyphQuad& g : glyphs_) {
        Vec3 corners[4] = {f.origin + f.right * g.x0 + f.up * g.y0, f.origin + f.right * g.x1 + f.up * g.y0,
                           f.origin + f.right * g.x1 + f.up * g.y1, f.origin + f.right * g.x0 + f.up * g.y1};
        float u0 = g.ax / atlas, u1 = (g.ax + g.aw) / atlas;
        float vTop = g.ay / atlas, vBottom = (g.ay + g.ah) / atlas;
        // The atlas holds each glyph's top row first, so the quad's lower corners take the larger
        // v.
        float uv[8] = {u0, vBottom, u1, vBottom, u1, vTop, u0, vTop};
        // Asking again with the same settings does nothing but send the full batch and keep the
        // state.
        if (vertices_.size() + 4 > kMaxQuads * 4) bindForBatch({kText, true, -1, -1, 0});
        pushText(corners, uv, color, o, soft, ring);
    }
}

void Gles2Renderer::drawLabelItem(const SceneObject& o, float pixelsPerUnit) {
    const TextLabel& l = *o.label();
    // A text whose font piece is still on its way shows once it is in, never as boxes first.
    if (!text_.ready(l.text, l.bold)) return;
    Frame f{o.position(), o.localToWorldVector({1, 0, 0}), o.localToWorldVector({0, 1, 0})};
    TextLayoutParams p{l.size, l.align, l.lineSpacing, l.anchorTop, l.bold};
    drawText(l.text, p, f, l.color, l.outline, l.size * f.up.length() * pixelsPerUnit);
}

// Passes the texts of all the frame's labels on together before the first is drawn, so text_ knows
// the whole set at once and not label by label.
void Gles2Renderer::prepareLabels(std::span<const CameraPlan> plan) {
    labels_.clear();
    for (const CameraPlan& cam : plan)
        for (const PlannedItem& it : cam.items)
            // (A letter whose piece is on its way prepares as the box, which is there already.)
            if (it.kind == PlannedItem::Kind::Label)
                labels_.push_back({it.object->label()->text, it.object->label()->bold});
    text_.prepare(labels_);
}

void Gles2Renderer::takeCovers(bool wait) {
#ifndef __EMSCRIPTEN__
    if (!desc_.covers) return;
    if (!coversAsked_ && (wait || draws_ > 0)) {
        coversAsked_ = true;
        // The page files again, off the drawing thread: the system's file cache has them by now.
        coversAhead_ = std::async(std::launch::async, [this] { return findCovers(book_); });
    }
    if (coversAhead_.valid() && (wait || coversAhead_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
        covers_ = coversAhead_.get();
        // What reading the pages took on the thread the C library would keep.
        returnFreedMemory();
    }
#else
    (void)wait;
#endif
}

void Gles2Renderer::waitForCovers() { takeCovers(true); }

void Gles2Renderer::draw(const World& world, int w, int h) {
    if (!ok() || w <= 0 || h <= 0) return;
    takeCovers(false);
    ++draws_;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    batch_ = Batch{};
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    usePages(world.engine().sceneIndex());
    auto plan = planner_.plan(world, w, h, [this](const std::string& name, bool own) { return look(name, own); });
    prepareLabels(plan);
    glEnable(GL_SCISSOR_TEST);
    for (const CameraPlan& cam : plan) {
        flush();
        glViewport(cam.vx, cam.vy, cam.vw, cam.vh);
        glScissor(cam.vx, cam.vy, cam.vw, cam.vh);
        // Cleared only where nothing opaque will cover it anyway.
        if (cam.clear && !cam.folded) {
            Color bg = dimmed(cam.background, dim_);
            glClearColor(bg.r, bg.g, bg.b, bg.a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        setProjection(cam.matrix);
        for (const PlannedItem& it : cam.items) drawItem(it, cam);
        flush();
    }
    glDisable(GL_SCISSOR_TEST);
#ifndef NDEBUG
    // Debug builds only: asking for errors stalls the pipeline, badly so in a browser.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) log_.once("GL error " + std::to_string(e) + " while drawing");
#endif
}

void Gles2Renderer::drawFrame(const World& world, const ScreenOverlay& overlay, int w, int h) {
    // Each item is dimmed by the shades over it; the world by all of them.
    itemDims_.assign(overlay.items.size(), 1.0f);
    float dim = 1;
    for (size_t i = overlay.items.size(); i-- > 0;) {
        itemDims_[i] = dim;
        if (foldableShade(overlay.items[i], w, h)) dim *= 1 - std::clamp(overlay.items[i].color.a, 0.0f, 1.0f);
    }
    dim_ = dim;
    draw(world, w, h);
    drawOverlay(overlay, w, h, true);
    dim_ = 1;
}

void Gles2Renderer::drawOverlay(const ScreenOverlay& overlay, int w, int h) { drawOverlay(overlay, w, h, false); }

void Gles2Renderer::drawOverlay(const ScreenOverlay& overlay, int w, int h, bool shadesFolded) {
    if (!ok() || w <= 0 || h <= 0 || overlay.items.empty()) return;
    flush();
    glEnable(GL_BLEND);
    batch_ = Batch{};
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, w, h);
    float m[16];
    pixelMatrix(w, h, m);
    setProjection(m);
    PictureLook loose;
    for (size_t i = 0; i < overlay.items.size(); ++i) {
        const OverlayItem& it = overlay.items[i];
        if (shadesFolded) {
            if (foldableShade(it, w, h)) continue;
            dim_ = itemDims_[i];
        }
        if (it.kind == OverlayItem::Kind::Quad) {
            const Texture& t = texture(it.texture);
            Rect r = it.rect;
            Vec3 c[4] = {{r.x, r.y, 0}, {r.x + r.w, r.y, 0}, {r.x + r.w, r.y + r.h, 0}, {r.x, r.y + r.h, 0}};
            float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            bindForBatch({kSprite, true, -1, -1, t.id});
            pushQuad(c, uv, it.color, loose);
        } else {
            TextLayoutParams p{it.height, it.align, 1, false, it.bold};
            Frame f{{it.rect.x, it.rect.y, 0}, {1, 0, 0}, {0, 1, 0}};
            // Text typed past the field's end scrolls: its first characters go, as in a phone's field.
            std::string_view shown = it.text;
            if (it.rect.w > 0 && it.align == TextAlign::Left)
                for (size_t i = 0; !shown.empty() && text_.measure(shown, it.height, it.bold) > it.rect.w;) {
                    nextCodepoint(shown, i);
                    shown = shown.substr(i);
                    i = 0;
                }
            drawText(shown, p, f, it.color, {0, 0, 0, 0}, it.height);
            if (it.caret) {
                float x = it.rect.x + text_.measure(shown, it.height, it.bold) + it.height * 0.08f;
                float half = it.height * 0.45f, thick = std::max(2.0f, it.height * 0.07f);
                Vec3 c[4] = {{x, it.rect.y - half, 0},
                             {x + thick, it.rect.y - half, 0},
                             {x + thick, it.rect.y + half, 0},
                             {x, it.rect.y + half, 0}};
                float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
                bindForBatch({kSprite, true, -1, -1, white_.id});
                pushQuad(c, uv, it.color, loose);
            }
        }
    }
    flush();
}

// Returns the framebuffer as RGBA, top row first, in a buffer of w * h * 4 bytes. It waits for the
// GPU to finish drawing, so it is slow to call each frame.
std::vector<uint8_t> Gles2Renderer::readPixels(int w, int h) const {
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom row first; pictures on disk are top row first.
    std::vector<uint8_t> out(rows.size());
    size_t stride = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(&rows[static_cast<size_t>(h - 1 - y) * stride], stride, &out[static_cast<size_t>(y) * stride]);
    // What blending leaves in the framebuffer's alpha is no measure of what was seen, so the
    // picture is made fully opaque.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
}

}  // namespace engine
