#include "engine/platform/gles2/gles2_renderer.h"

#include <GLES2/gl2.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// GLES2 draws at most 65536 vertices per indexed call with 16-bit indices.
constexpr size_t kMaxQuads = 65536 / 4;

const char* kPictureVertexShader = R"(
attribute vec3 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform mat4 uProjection;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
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

// Pictures are premultiplied on load and tints on the way in, so this is one multiply per pixel;
// on a software renderer at phone resolution that is most of the frame.
const char* kPictureFragmentShader = R"(
uniform sampler2D uTexture;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTexture, vUv) * vColor;
}
)";

const char* kTextVertexShader = R"(
attribute vec3 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
attribute vec4 aOutline;
attribute vec3 aText;
uniform mat4 uProjection;
varying vec2 vUv;
varying vec4 vColor;
varying vec4 vOutline;
varying vec2 vText;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vText = aText.yz;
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

unsigned compile(GLenum kind, const char* src, std::string& error) {
    GLuint s = glCreateShader(kind);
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

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The next smaller mipmap level of premultiplied RGBA: each pixel the mean of up to 2x2 above it.
void halve(const std::vector<uint8_t>& src, int w, int h, std::vector<uint8_t>& dst, int& dw, int& dh) {
    dw = std::max(1, w / 2);
    dh = std::max(1, h / 2);
    dst.resize(static_cast<size_t>(dw) * dh * 4);
    int sx = w > 1 ? 2 : 1, sy = h > 1 ? 2 : 1;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (int j = 0; j < sy; ++j)
                    for (int i = 0; i < sx; ++i)
                        sum += src[(static_cast<size_t>(y * sy + j) * w + (x * sx + i)) * 4 + c];
                unsigned n = static_cast<unsigned>(sx * sy);
                dst[(static_cast<size_t>(y) * dw + x) * 4 + c] = static_cast<uint8_t>((sum + n / 2) / n);
            }
}

// Column-major matrix taking a world point through an orthographic camera to clip space.
void cameraMatrix(const SceneObject& cam, Vec2 half, float m[16]) {
    Vec3 c = cam.position(), r = cam.right(), u = cam.up();
    std::fill(m, m + 16, 0.0f);
    m[0] = r.x / half.x; m[4] = r.y / half.x; m[8] = r.z / half.x; m[12] = -dot(r, c) / half.x;
    m[1] = u.x / half.y; m[5] = u.y / half.y; m[9] = u.z / half.y; m[13] = -dot(u, c) / half.y;
    m[15] = 1;
}

void pixelMatrix(int w, int h, float m[16]) {
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f / static_cast<float>(w);
    m[5] = 2.0f / static_cast<float>(h);
    m[12] = -1;
    m[13] = -1;
    m[15] = 1;
}

bool drawnByCamera(const SceneObject& o, unsigned mask) {
    return o.layer >= 0 && o.layer < 32 && ((mask >> o.layer) & 1u);
}

}  // namespace

Gles2Renderer::Gles2Renderer(Gles2RendererDesc desc)
    : desc_(std::move(desc)),
      manifest_(AssetManifest::load(desc_.assetDir, desc_.contentDir)),
      text_(StbTextDesc{desc_.fontDir}) {
    if (!manifest_.ok()) log_.once(manifest_.error() + "; pictures show white");
    if (!text_.error().empty()) log_.once(text_.error());

    if (!build(programs_[kPicture], kPictureVertexShader, kPictureFragmentShader) ||
        !build(programs_[kText], kTextVertexShader, kTextFragmentShader)) {
        log_.info(error_);
        for (Program& pr : programs_) glDeleteProgram(pr.id), pr.id = 0;
        return;
    }
    glUseProgram(programs_[kText].id);
    glUniform1f(glGetUniformLocation(programs_[kText].id, "uEdge"), text_.edgeValue());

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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    vertices_.reserve(kMaxQuads * 4);

    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_.id);
    glBindTexture(GL_TEXTURE_2D, white_.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &atlasTexture_);
}

bool Gles2Renderer::build(Program& out, const char* vertex, const char* fragment) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error_);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, error_) : 0;
    if (!vs || !fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    const char* names[] = {"aPos", "aUv", "aColor", "aOutline", "aText"};
    for (GLuint i = 0; i < 5; ++i) glBindAttribLocation(p, i, names[i]);
    glLinkProgram(p);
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
    out.uProjection = glGetUniformLocation(p, "uProjection");
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
    return true;
}

Gles2Renderer::~Gles2Renderer() {
    if (!ok()) return;
    for (auto& [name, t] : textures_)
        if (t.id != white_.id) glDeleteTextures(1, &t.id);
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
    bool opaque = true;
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        unsigned a = pixels[i * 4 + 3];
        opaque = opaque && a == 255;
        for (int c = 0; c < 3; ++c) pixels[i * 4 + c] = static_cast<unsigned char>((pixels[i * 4 + c] * a + 127) / 255);
    }
    bool pot = powerOfTwo(w) && powerOfTwo(h);
    if (repeat && !pot) {
        log_.once("npot " + name, "picture \"" + name + "\" repeats but is not power-of-two sized; clamped");
        repeat = false;
    }
    Texture t;
    t.width = w;
    t.height = h;
    t.opaque = opaque;
    // Draw what is queued first: binding the new picture would otherwise change the batch's texture.
    flush();
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    boundTexture_ = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (pot) {
        // Made here rather than by glGenerateMipmap, which a software renderer runs far slower.
        std::vector<uint8_t> level(pixels, pixels + static_cast<size_t>(w) * h * 4), next;
        int lw = w, lh = h;
        for (int l = 1; lw > 1 || lh > 1; ++l) {
            int nw = 0, nh = 0;
            halve(level, lw, lh, next, nw, nh);
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
            level.swap(next);
            lw = nw;
            lh = nh;
        }
    }
    stbi_image_free(pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, pot ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return textures_.emplace(name, t).first->second;
}

void Gles2Renderer::uploadAtlas() {
    if (atlasVersion_ == text_.atlasVersion()) return;
    flush();
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    boundTexture_ = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int size = text_.atlasSize();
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
    atlasVersion_ = text_.atlasVersion();
}

void Gles2Renderer::bindForBatch(int program, unsigned id, bool blend) {
    if (program == currentProgram_ && id == boundTexture_ && blend == blending_ &&
        vertices_.size() + 4 <= kMaxQuads * 4)
        return;
    flush();
    if (blend != blending_) {
        // An opaque picture needs no read of what lies under it, which a software renderer feels.
        if (blend) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        blending_ = blend;
    }
    if (program != currentProgram_) {
        Program& p = programs_[program];
        glUseProgram(p.id);
        currentProgram_ = program;
        if (p.projectionVersion != projectionVersion_) {
            glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, projection_);
            p.projectionVersion = projectionVersion_;
        }
    }
    if (id != boundTexture_) {
        glBindTexture(GL_TEXTURE_2D, id);
        boundTexture_ = id;
    }
}

void Gles2Renderer::flush() {
    if (vertices_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto at = [](size_t floats) { return reinterpret_cast<const void*>(floats * sizeof(float)); };
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(3));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(5));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(9));
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, at(13));
    for (GLuint i = 0; i < 5; ++i) glEnableVertexAttribArray(i);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    vertices_.clear();
}

void Gles2Renderer::pushQuad(const Vec3 c[4], const float uv[8], Color color, const Color* outline, float soft,
                             float outlineEdge) {
    Color o = outline ? *outline : Color{0, 0, 0, 0};
    float mode = outline ? 1.0f : 0.0f;
    // Pictures take their tint premultiplied; text mixes straight colours in its shader.
    if (!outline) color = {color.r * color.a, color.g * color.a, color.b * color.a, color.a};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({c[i].x, c[i].y, c[i].z, uv[i * 2], uv[i * 2 + 1], color.r, color.g, color.b, color.a,
                             o.r, o.g, o.b, o.a, mode, soft, outlineEdge});
}

void Gles2Renderer::setProjection(const float m[16]) {
    flush();
    std::copy(m, m + 16, projection_);
    ++projectionVersion_;
    // The next batch picks its program again and uploads the matrix to it.
    currentProgram_ = -1;
}

void Gles2Renderer::drawQuadItem(const SceneObject& o) {
    const MeshRenderer& r = *o.renderer();
    const Material& m = r.sharedMaterial();
    // A sprite shows its picture whole, tinted; a mesh maps its material's offset and scale.
    const Texture& t = texture(r.shownTexture());
    Vec3 p = o.position();
    Vec3 right = o.localToWorldVector({r.size.x * 0.5f, 0, 0});
    Vec3 up = o.localToWorldVector({0, r.size.y * 0.5f, 0});
    Vec3 corners[4] = {p - right - up, p + right - up, p + right + up, p - right + up};
    Vec2 scale = r.sprite ? Vec2{1, 1} : m.scale;
    Vec2 offset = r.sprite ? Vec2{0, 0} : m.offset;
    float u0 = offset.x, v0 = offset.y, u1 = offset.x + scale.x, v1 = offset.y + scale.y;
    float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    bindForBatch(kPicture, t.id, !(t.opaque && m.color.a >= 1.0f));
    pushQuad(corners, uv, m.color);
}

void Gles2Renderer::drawText(std::string_view text, const TextLayoutParams& p, const Frame& f, Color color,
                             Color outline, float linePixels) {
    glyphs_.clear();
    text_.layout(text, p, glyphs_);
    if (text_.atlasFull()) log_.once("the glyph atlas is full; some letters are left out");
    if (glyphs_.empty()) return;
    uploadAtlas();
    bindForBatch(kText, atlasTexture_);
    float atlas = static_cast<float>(text_.atlasSize());
    // Half a screen pixel of blur, measured in the atlas's distance units.
    float atlasPerScreen = linePixels > 0 ? static_cast<float>(text_.glyphPixels()) / linePixels : 1.0f;
    float soft = std::clamp(0.6f * atlasPerScreen * text_.distancePerPixel(), 0.01f, 0.3f);
    float ring = std::max(0.05f, text_.edgeValue() - 0.08f * text_.glyphPixels() * text_.distancePerPixel());
    Color none{0, 0, 0, 0};
    const Color* o = outline.a > 0 ? &outline : &none;
    for (const GlyphQuad& g : glyphs_) {
        Vec3 corners[4] = {f.origin + f.right * g.x0 + f.up * g.y0, f.origin + f.right * g.x1 + f.up * g.y0,
                           f.origin + f.right * g.x1 + f.up * g.y1, f.origin + f.right * g.x0 + f.up * g.y1};
        float u0 = g.ax / atlas, u1 = (g.ax + g.aw) / atlas;
        float vTop = g.ay / atlas, vBottom = (g.ay + g.ah) / atlas;
        float uv[8] = {u0, vBottom, u1, vBottom, u1, vTop, u0, vTop};
        if (vertices_.size() + 4 > kMaxQuads * 4) bindForBatch(kText, atlasTexture_);
        pushQuad(corners, uv, color, o, soft, ring);
    }
}

void Gles2Renderer::drawLabelItem(const SceneObject& o, float pixelsPerUnit) {
    const TextLabel& l = *o.label();
    Frame f{o.position(), o.localToWorldVector({1, 0, 0}), o.localToWorldVector({0, 1, 0})};
    TextLayoutParams p{l.size, l.align, l.lineSpacing, l.anchorTop, l.bold};
    drawText(l.text, p, f, l.color, l.outline, l.size * f.up.length() * pixelsPerUnit);
}

void Gles2Renderer::draw(const World& world, int w, int h) {
    if (!ok() || w <= 0 || h <= 0) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    blending_ = true;
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    boundTexture_ = 0;

    cameras_.clear();
    for (const auto& o : world.objects())
        if (o->camera() && o->camera()->enabled && o->activeInHierarchy()) cameras_.push_back(o.get());
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const SceneObject* a, const SceneObject* b) { return a->camera()->depth < b->camera()->depth; });

    ScreenSize screen{w, h};
    glEnable(GL_SCISSOR_TEST);
    for (const SceneObject* camObject : cameras_) {
        const Camera& cam = *camObject->camera();
        int vx = static_cast<int>(std::lround(cam.viewport.x * w)), vy = static_cast<int>(std::lround(cam.viewport.y * h));
        int vw = static_cast<int>(std::lround(cam.viewport.w * w)), vh = static_cast<int>(std::lround(cam.viewport.h * h));
        if (vw <= 0 || vh <= 0) continue;
        glViewport(vx, vy, vw, vh);
        glScissor(vx, vy, vw, vh);
        if (cam.clearColor) {
            glClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        float m[16];
        cameraMatrix(*camObject, viewHalfExtents(*camObject, screen), m);
        setProjection(m);

        Vec3 eye = camObject->position(), forward = camObject->forward();
        items_.clear();
        uint32_t sequence = 0;
        for (const auto& ptr : world.objects()) {
            const SceneObject& o = *ptr;
            ++sequence;
            bool quad = o.renderer() && o.renderer()->enabled;
            bool label = o.label() && !o.label()->text.empty();
            if ((!quad && !label) || !drawnByCamera(o, cam.cullingMask) || !o.activeInHierarchy()) continue;
            float depth = dot(o.position() - eye, forward);
            if (depth < 0) continue;  // behind the camera
            if (quad) items_.push_back({depth, o.renderer()->order, sequence, &o, false});
            if (label) items_.push_back({depth, o.label()->order, sequence, &o, true});
        }
        // Far first; equal depths by order, then by creation.
        std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            if (a.depth != b.depth) return a.depth > b.depth;
            if (a.order != b.order) return a.order < b.order;
            if (a.sequence != b.sequence) return a.sequence < b.sequence;
            return !a.label && b.label;
        });
        float pixelsPerUnit = static_cast<float>(vh) / (2.0f * cam.size);
        for (const Item& it : items_) {
            if (it.label) drawLabelItem(*it.object, pixelsPerUnit);
            else drawQuadItem(*it.object);
        }
        flush();
    }
    glDisable(GL_SCISSOR_TEST);
#ifndef NDEBUG
    // Debug builds only: asking for errors stalls the pipeline, badly so in a browser.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) log_.once("GL error " + std::to_string(e) + " while drawing");
#endif
}

void Gles2Renderer::drawOverlay(const ScreenOverlay& overlay, int w, int h) {
    if (!ok() || w <= 0 || h <= 0 || overlay.items.empty()) return;
    glEnable(GL_BLEND);
    blending_ = true;
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, w, h);
    boundTexture_ = 0;
    float m[16];
    pixelMatrix(w, h, m);
    setProjection(m);
    for (const OverlayItem& it : overlay.items) {
        if (it.kind == OverlayItem::Kind::Quad) {
            const Texture& t = texture(it.texture);
            Rect r = it.rect;
            Vec3 c[4] = {{r.x, r.y, 0}, {r.x + r.w, r.y, 0}, {r.x + r.w, r.y + r.h, 0}, {r.x, r.y + r.h, 0}};
            float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            bindForBatch(kPicture, t.id);
            pushQuad(c, uv, it.color);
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
                Vec3 c[4] = {{x, it.rect.y - half, 0}, {x + thick, it.rect.y - half, 0},
                             {x + thick, it.rect.y + half, 0}, {x, it.rect.y + half, 0}};
                float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
                bindForBatch(kPicture, white_.id);
                pushQuad(c, uv, it.color);
            }
        }
    }
    flush();
}

std::vector<uint8_t> Gles2Renderer::readPixels(int w, int h) const {
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom row first; pictures on disk are top row first.
    std::vector<uint8_t> out(rows.size());
    size_t stride = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(&rows[static_cast<size_t>(h - 1 - y) * stride], stride, &out[static_cast<size_t>(y) * stride]);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
}

}  // namespace engine
