/*
 * Turns UTF-8 text into quads that point into a shared atlas of distance-field glyphs. A code
 * point is resolved to a font and a glyph index, looked up in a cache under a key made of the two,
 * and on a miss rasterised, placed in the atlas and cached. Layout and measuring do this glyph by
 * glyph; prepare does it for many texts at once, with only the rasterising spread over threads.
 * The constructor loads the main fonts, while the fallback fonts wait until a character needs
 * them.
 */
#include "engine/platform/stb_text/stb_text.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/platform/mapped_file.h"

namespace engine {

struct StbText::Font {
    std::string path;
    // Set at the first attempt, whether or not it worked, so a bad file is not read again;
    // data.ok() tells the outcome.
    bool loaded = false;
    MappedFile data;  // mapped: only the tables and glyphs drawn become resident
    stbtt_fontinfo info{};
    float scale = 1;   // font units to atlas pixels
    float ascent = 0;  // atlas pixels above the baseline
};

namespace {

constexpr const char* kDebianFontDirs[] = {
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/nanum",
};

// Returns the first match in dir, then FROG_FONT_DIR, then the Debian folders, or an empty string.
// With the error code, a folder that cannot be read counts as no match instead of throwing.
std::string findFont(const std::string& dir, const char* file) {
    std::vector<std::string> dirs;
    if (!dir.empty()) dirs.push_back(dir);
    if (const char* env = std::getenv("FROG_FONT_DIR"); env && *env) dirs.push_back(env);
    for (const char* d : kDebianFontDirs) dirs.push_back(d);
    for (const auto& d : dirs) {
        std::error_code ec;
        std::string p = d + "/" + file;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

}  // namespace

uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    // Continuation bytes to expect: 1 after 0xC3, 2 after 0xEA, 3 after 0xF0. A stray continuation
    // byte, 0xC0 or 0xC1 gives -1.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask drops the length bits of the lead byte. EA B0 80 goes from 0xA to 0x2B0 to 0xAC00,
    // the first Hangul syllable.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that does not fit is not consumed, so the next call starts on it: C3 41 gives
        // U+FFFD and then A.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

bool StbText::load(Font& f) {
    if (f.loaded) return f.data.ok();
    f.loaded = true;
    f.data = MappedFile(f.path);
    if (!f.data.ok() || !stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0))) {
        f.data = MappedFile();
        error_ = "cannot read font " + f.path;
        return false;
    }
    f.scale = stbtt_ScaleForPixelHeight(&f.info, static_cast<float>(desc_.glyphPixels));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &asc, &desc, &gap);
    f.ascent = asc * f.scale;
    return true;
}

StbText::StbText(StbTextDesc desc) : desc_(std::move(desc)) {
    auto add = [&](std::initializer_list<const char*> files) -> Font* {
        std::string path;
        // Every folder is searched for the first name before the second is tried, so
        // NanumSquareR.ttf in a Debian folder wins over NanumGothic.ttf in fontDir.
        for (const char* file : files)
            if (path.empty()) path = findFont(desc_.fontDir, file);
        if (path.empty()) return nullptr;
        auto f = std::make_unique<Font>();
        f->path = path;
        // Held by unique_ptr, so the Font pointers handed out stay valid while the vector grows.
        fonts_.push_back(std::move(f));
        return fonts_.back().get();
    };
    regular_ = add({"DejaVuSans.ttf"});
    bold_ = add({"DejaVuSans-Bold.ttf"});
    // Nanum Square has every Hangul syllable, the jamo and common Hanja in 0.7 MB a weight (Nanum
    // Gothic, the same letters, is 4.6 MB). Read on the first character only they have.
    fallback_ = add({"NanumSquareR.ttf", "NanumGothic.ttf"});
    fallbackBold_ = add({"NanumSquareB.ttf", "NanumGothicBold.ttf"});
    if (regular_ && !load(*regular_)) regular_ = nullptr;
    if (bold_ && !load(*bold_)) bold_ = nullptr;
    // Each weight stands in for the other, so after these two lines both are set or neither is,
    // and testing regular_ is enough.
    if (!regular_) regular_ = bold_;
    if (!bold_) bold_ = regular_;
    if (!fallbackBold_) fallbackBold_ = fallback_;
    if (!regular_) {
        error_ = "no font found (DejaVuSans.ttf; set FROG_FONT_DIR)";
        // ok() tests this list, so emptying it makes layout, measure and prepare return at once.
        fonts_.clear();
        return;
    }
    if (!fallback_) error_ = "no Hangul font found (NanumSquareR.ttf or NanumGothic.ttf); Korean shows as boxes";
    // At 48 pixels the padding is 48 / 8 = 6 and the scale 128 / 6 = 21.3 units per pixel, so the
    // value falls from 128 on the edge to 0 just where the padding ends.
    padding_ = std::max(2, desc_.glyphPixels / 8);
    distScale_ = onEdge_ / static_cast<float>(padding_);
    atlasSize_ = desc_.atlasSize;
    atlas_.assign(static_cast<size_t>(atlasSize_) * atlasSize_, 0);
}

// Defined here because unique_ptr needs the complete Font to delete it.
StbText::~StbText() = default;

std::vector<std::string> StbText::fontFiles() const {
    std::vector<std::string> out;
    for (const auto& f : fonts_)
        if (f->loaded && f->data.ok()) out.push_back(f->path);
    return out;
}

StbText::Resolved StbText::resolve(uint32_t cp, bool bold) {
    Font* main = bold ? bold_ : regular_;
    if (int g = stbtt_FindGlyphIndex(&main->info, static_cast<int>(cp))) return {main, g};
    Font* alt = bold ? fallbackBold_ : fallback_;
    // A bold fallback that cannot be read gives way to the regular one. Repeating load costs
    // little, as after the first attempt it only returns the outcome.
    if (alt && !load(*alt) && alt == fallbackBold_ && fallback_ != alt) alt = fallback_;
    if (alt && load(*alt))
        if (int g = stbtt_FindGlyphIndex(&alt->info, static_cast<int>(cp))) return {alt, g};
    return {main, 0};  // the font's own "missing" box
}

// Fills shelves from left to right, with an empty pixel between neighbours. In a 512 atlas with
// shelfX_ at 500, a glyph 20 wide would end at 520, so it starts a new shelf below the tallest
// glyph of the current one.
bool StbText::place(int w, int h, int& x, int& y) {
    if (w > atlasSize_ || h > atlasSize_) return false;
    if (shelfX_ + w > atlasSize_) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + h > atlasSize_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

void StbText::grow() {
    // The old glyphs keep their pixel places, so laid-out text stays valid.
    int bigger = atlasSize_ * 2;
    std::vector<uint8_t> next(static_cast<size_t>(bigger) * bigger, 0);
    // Copied row by row because the stride changes: pixel (3, 2) moves from byte 1027 to byte 2051
    // when 512 becomes 1024.
    for (int row = 0; row < atlasSize_; ++row)
        std::memcpy(&next[static_cast<size_t>(row) * bigger], &atlas_[static_cast<size_t>(row) * atlasSize_],
                    static_cast<size_t>(atlasSize_));
    atlas_.swap(next);
    // The shelf in use continues; a new one may now run the full width.
    atlasSize_ = bigger;
}

// One glyph's distance field, as stb_truetype hands it out, with its metrics.
struct StbText::Sdf {
    // Freed by store; null for a glyph without an outline, such as a space.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    float advance = 0;
};

uint64_t StbText::key(const Resolved& r) const {
    // The font's index in fonts_ fills the upper 32 bits, so glyph 36 of the third font is
    // 0x200000024 and equal glyph numbers in two fonts stay apart.
    auto font = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& f) { return f.get() == r.font; });
    return static_cast<uint64_t>(font - fonts_.begin()) << 32 | static_cast<uint32_t>(r.glyph);
}

// Reads the font only, so that several glyphs can be worked out at once.
StbText::Sdf StbText::rasterise(const Resolved& r) const {
    Sdf out;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&r.font->info, r.glyph, &adv, &lsb);
    out.advance = adv * r.font->scale;
    out.pixels = stbtt_GetGlyphSDF(&r.font->info, r.font->scale, r.glyph, padding_, static_cast<unsigned char>(onEdge_),
                                   distScale_, &out.w, &out.h, &out.xoff, &out.yoff);
    return out;
}

const StbText::Glyph& StbText::store(uint64_t key, Sdf sdf) {
    Glyph g;
    g.advance = sdf.advance;
    if (sdf.pixels) {
        int x = 0, y = 0, w = sdf.w, h = sdf.h;
        bool placed = place(w, h, x, y);
        while (!placed && atlasSize_ < desc_.maxAtlasSize) {
            grow();
            placed = place(w, h, x, y);
        }
        // A glyph without room is still cached with its advance and zero size, so it keeps its
        // space in the line and is not tried again.
        full_ = full_ || !placed;
        if (placed) {
            for (int row = 0; row < h; ++row)
                std::memcpy(&atlas_[static_cast<size_t>(y + row) * atlasSize_ + x], sdf.pixels + row * w,
                            static_cast<size_t>(w));
            g.ax = x;
            g.ay = y;
            g.aw = w;
            g.ah = h;
            g.xoff = static_cast<float>(sdf.xoff);
            g.yoff = static_cast<float>(sdf.yoff);
            ++version_;
        }
        stbtt_FreeSDF(sdf.pixels, nullptr);
    }
    // References into an unordered_map survive later inserts, so a caller can hold this one while
    // more glyphs are added.
    return glyphs_.emplace(key, g).first->second;
}

const StbText::Glyph& StbText::glyph(const Resolved& r) {
    uint64_t k = key(r);
    if (auto it = glyphs_.find(k); it != glyphs_.end()) return it->second;
    return store(k, rasterise(r));
}

void StbText::prepare(const std::vector<Request>& texts) {
    if (!ok()) return;
    missing_.clear();
    for (const Request& t : texts)
        for (size_t i = 0; i < t.text.size();) {
            uint32_t cp = nextCodepoint(t.text, i);
            if (cp == '\n') continue;
            // Done on the calling thread because it may load a fallback font, which would change
            // data the workers read.
            Resolved r = resolve(cp, t.bold);
            uint64_t k = key(r);
            if (glyphs_.count(k) ||
                std::any_of(missing_.begin(), missing_.end(), [k](const auto& m) { return m.first == k; }))
                continue;
            missing_.emplace_back(k, r);
        }
    if (missing_.empty()) return;
    std::vector<Sdf> done(missing_.size());
#ifdef __EMSCRIPTEN__
    for (size_t i = 0; i < missing_.size(); ++i) done[i] = rasterise(missing_[i].second);
#else
    // A few glyphs are not worth a thread; a screenful of new text is.
    constexpr size_t kGlyphsPerWorker = 6;
    // Threads besides the calling one, which works too. With 20 glyphs and 8 hardware threads this
    // is min(4, 3, 7) = 3; with 5 glyphs it is 0.
    size_t workers = std::min<size_t>(
        {4, missing_.size() / kGlyphsPerWorker, std::max(1u, std::thread::hardware_concurrency()) - 1});
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each index is taken once and each thread writes only that slot of done, sized
        // beforehand, so no lock is needed. The joins must finish before the results are stored.
        for (size_t i; (i = next.fetch_add(1)) < missing_.size();) done[i] = rasterise(missing_[i].second);
    };
    std::vector<std::thread> pool;
    for (size_t w = 0; w < workers; ++w) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
#endif
    // Placed in the order first seen, as drawing the texts one by one would have placed them.
    for (size_t i = 0; i < missing_.size(); ++i) store(missing_[i].first, done[i]);
}

float StbText::kern(const Resolved& a, const Resolved& b) const {
    // No kerning at the start of a line, where the previous font is null, or between two fonts,
    // whose glyph numbers are unrelated.
    if (!a.font || a.font != b.font) return 0;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&a.font->info, a.glyph, b.glyph)) * a.font->scale;
}

float StbText::lineWidth(std::string_view line, bool bold, float k) {
    float w = 0;
    Resolved prev{nullptr, 0};
    for (size_t i = 0; i < line.size();) {
        Resolved r = resolve(nextCodepoint(line, i), bold);
        w += kern(prev, r) + glyph(r).advance;
        prev = r;
    }
    return w * k;
}

void StbText::layout(std::string_view text, const TextLayoutParams& p, std::vector<GlyphQuad>& out) {
    if (!ok() || text.empty()) return;
    Font* main = p.bold ? bold_ : regular_;
    float k = p.size / static_cast<float>(desc_.glyphPixels);  // atlas pixels to label units
    std::vector<std::string_view>& lines = lines_;
    lines.clear();
    for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    float step = p.size * p.lineSpacing;
    // Three lines at size 20 and spacing 1.5 give 20 + 30 * 2 = 80, so the top is at 40 when
    // centred and at 0 with anchorTop.
    float blockHeight = p.size + step * static_cast<float>(lines.size() - 1);
    float top = p.anchorTop ? 0 : blockHeight * 0.5f;
    for (size_t li = 0; li < lines.size(); ++li) {
        std::string_view line = lines[li];
        // The main font's ascent is used for fallback glyphs too, so mixed text shares one
        // baseline.
        float baseline = top - main->ascent * k - step * static_cast<float>(li);
        float width = lineWidth(line, p.bold, k);
        // Each line is aligned by its own width: one 100 wide starts at 0, -100 or -50 for left,
        // right or centre.
        float pen = p.align == TextAlign::Left ? 0 : p.align == TextAlign::Right ? -width : -width * 0.5f;
        Resolved prev{nullptr, 0};
        for (size_t i = 0; i < line.size();) {
            Resolved r = resolve(nextCodepoint(line, i), p.bold);
            pen += kern(prev, r) * k;
            prev = r;
            const Glyph& g = glyph(r);
            // Spaces and glyphs that found no room add no quad but still move the pen.
            if (g.aw > 0) {
                float x0 = pen + g.xoff * k;
                // yoff counts down from the baseline while labels count up, hence the minus: yoff
                // -30 at k 0.5 puts the top 15 above the baseline.
                float y1 = baseline - g.yoff * k;
                out.push_back(
                    {x0, y1 - g.ah * k, x0 + g.aw * k, y1, float(g.ax), float(g.ay), float(g.aw), float(g.ah)});
            }
            pen += g.advance * k;
        }
    }
}

float StbText::measure(std::string_view text, float size, bool bold) {
    if (!ok()) return 0;
    float k = size / static_cast<float>(desc_.glyphPixels);
    float widest = 0;
    for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        auto line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // The same sum that layout aligns by, so both agree on a line's width; an empty line
        // counts as 0.
        widest = std::max(widest, lineWidth(line, bold, k));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return widest;
}

}  // namespace engine
