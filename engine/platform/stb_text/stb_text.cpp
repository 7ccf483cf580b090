/*
 * Turns UTF-8 text into textured quads whose glyphs are distance fields in one growing atlas. Text
 * is split at newlines, put in visual order by arrange(), matched letter by letter to a font piece
 * and glyph by resolve(), and looked up or rasterised by glyph(). Pieces open on first use and may
 * have to be fetched, so ready() asks for them and a box stands in meanwhile. prepare() fills the
 * atlas ahead for many texts, with the rasterising spread over threads. Apart from that
 * rasterising, these methods share member buffers and caches without locks, so they belong on one
 * thread.
 */
#include "engine/platform/stb_text/stb_text.h"

#include <stb/stb_truetype.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/platform/mapped_file.h"

namespace engine {

// One font piece and its loading state. It sits in fonts_ at the same index as its entry in
// table_.pieces().
struct StbText::Font {
    std::string path;
    std::string file;
    State state = State::Unasked;
    uint64_t askedIn = 0;  // the ready() call that last asked for it
    MappedFile data;       // mapped: only the tables and glyphs drawn become resident
    stbtt_fontinfo info{};
    float scale = 1;   // font units to atlas pixels
    float ascent = 0;  // atlas pixels above the baseline
};

namespace {

constexpr uint32_t kBox = 0x25A1;  // the white square a letter no font has shows as

// In order of preference: the constructor takes the first directory whose pieces.txt can be read
// and does not look further.
std::vector<std::string> fontDirs(const std::string& dir) {
    std::vector<std::string> dirs;
    if (!dir.empty()) dirs.push_back(dir);
    if (const char* env = std::getenv("FROG_FONT_DIR"); env && *env) dirs.push_back(env);
#ifdef FROG_FONT_PIECES_DIR
    dirs.push_back(FROG_FONT_PIECES_DIR);
#endif
    return dirs;
}

// Stops at 1 MiB, so a wrong file under that name cannot fill memory.
bool readWhole(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() < (1u << 20);) out.append(buf, n);
    std::fclose(f);
    return true;
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Needs i < s.size() and moves it on by at least one byte, so loops over a text end. A malformed
// sequence gives U+FFFD, and the byte that broke it is left unread to start the next letter.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead byte: for E2 82 AC extra is 2 and the mask 0x0F, leaving
    // 2; the two later bytes add six bits each and give U+20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

// Open and Missing are final. A piece already on disk, or one without a fetcher, goes straight to
// mapping; otherwise the fetcher is asked, and a Waiting piece is asked for again after the next
// ready() call.
StbText::State StbText::open(Font& f) {
    if (f.state == State::Open || f.state == State::Missing) return f.state;
    if (f.state == State::Waiting || (f.state == State::Unasked && fetch_ && !isFile(f.path))) {
        // Asked once for each ready() call, however many letters of the piece the text has.
        if (f.askedIn == asks_) return f.state = State::Waiting;
        f.askedIn = asks_;
        PieceFetch got = fetch_ ? fetch_(f.file) : PieceFetch::CannotBeHad;
        if (got == PieceFetch::OnItsWay) return f.state = State::Waiting;
        if (got == PieceFetch::CannotBeHad) return f.state = State::Missing;
    }
    f.data = MappedFile(f.path);
    // An unmapped file gives -1 here, so stb_truetype is not handed a null pointer.
    int offset = f.data.ok() ? stbtt_GetFontOffsetForIndex(f.data.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) {
        f.data = MappedFile();
        error_ = "cannot read font " + f.path;
        return f.state = State::Missing;
    }
    // Every piece at the Latin font's em size, so letters of all scripts stand as tall as they would
    // in print beside Latin; the Latin font's line fills the glyph pixels.
    if (emPixels_ <= 0) {
        f.scale = stbtt_ScaleForPixelHeight(&f.info, static_cast<float>(desc_.glyphPixels));
        emPixels_ = f.scale / stbtt_ScaleForMappingEmToPixels(&f.info, 1);
    } else {
        f.scale = stbtt_ScaleForMappingEmToPixels(&f.info, emPixels_);
    }
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &asc, &desc, &gap);
    f.ascent = asc * f.scale;
    return f.state = State::Open;
}

// Fills fonts_ in the order of the table, because the index find() returns is used for both.
void StbText::usePieces(const std::string& dir, std::string_view list) {
    table_.parse(list);
    for (const FontPieces::Piece& p : table_.pieces()) {
        auto f = std::make_unique<Font>();
        f->file = p.file;
        f->path = dir + "/" + p.file;
        fonts_.push_back(std::move(f));
    }
    // The pieces with Latin letters give every line its metrics and the box.
    auto latin = [&](bool bold) -> Font* {
        // For bold, find() falls back to a regular piece, so the style is compared too; otherwise
        // a regular font would be taken for the bold one.
        int p = table_.find('A', bold);
        return p >= 0 && table_.pieces()[static_cast<size_t>(p)].bold == bold &&
                       open(*fonts_[static_cast<size_t>(p)]) == State::Open
                   ? fonts_[static_cast<size_t>(p)].get()
                   : nullptr;
    };
    // Regular goes first so that, when it opens, its line height sets the em size for the rest.
    regular_ = latin(false);
    bold_ = latin(true);
}

StbText::StbText(StbTextDesc desc, PieceFetcher fetch) : desc_(std::move(desc)), fetch_(std::move(fetch)) {
    for (const std::string& dir : fontDirs(desc_.fontDir)) {
        std::string list;
        if (!readWhole(dir + "/pieces.txt", list)) continue;
        usePieces(dir, list);
        dir_ = dir;
        break;
    }
    // Either style stands in for the other, so past this point both pointers are set or the error
    // is reported.
    if (!regular_) regular_ = bold_;
    if (!bold_) bold_ = regular_;
    if (!regular_) {
        error_ = "no font pieces found (pieces.txt with a Latin piece; the build cuts them, or set FROG_FONT_DIR)";
        return;
    }
    padding_ = std::max(2, desc_.glyphPixels / 8);
    // The field falls from onEdge_ at the outline to 0 just where the padding ends, using the
    // whole range of values below the edge.
    distScale_ = onEdge_ / static_cast<float>(padding_);
    atlasSize_ = desc_.atlasSize;
    atlas_.assign(static_cast<size_t>(atlasSize_) * atlasSize_, 0);
}

StbText::~StbText() = default;

// A null font means the letter draws nothing and callers skip it. A letter whose piece is waiting,
// missing or without that glyph becomes the box; once a waiting piece has opened, the same letter
// resolves to its own glyph, so text laid out earlier must be laid out again.
StbText::Resolved StbText::resolve(uint32_t cp, bool bold) {
    if (drawsNothing(cp)) return {nullptr, 0};
    int p = table_.find(cp, bold);
    if (p >= 0) {
        Font& f = *fonts_[static_cast<size_t>(p)];
        if (open(f) == State::Open)
            if (int g = stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp))) return {&f, g};
    }
    return box(bold);
}

// Needs both main fonts set. If the font has no such square the glyph is 0, the font's own
// missing-glyph shape, which isBox() counts as a box too.
StbText::Resolved StbText::box(bool bold) const {
    Font* main = bold ? bold_ : regular_;
    return {main, stbtt_FindGlyphIndex(&main->info, static_cast<int>(kBox))};
}

bool StbText::isBox(const Resolved& r) const {
    return r.font && (r.glyph == 0 || (r.font == box(false).font && r.glyph == box(false).glyph) ||
                      (r.font == box(true).font && r.glyph == box(true).glyph));
}

// The result is a shared buffer that the next call overwrites; use it up before arranging another
// line.
const std::vector<uint32_t>& StbText::arrange(std::string_view line) {
    logical_.clear();
    for (size_t i = 0; i < line.size();) logical_.push_back(nextCodepoint(line, i));
    order_.arrange(logical_, visual_);
    return visual_;
}

// Does not stop at the first waiting piece, so one call asks for everything the text needs.
// Without fonts it answers true, as waiting would not help.
bool StbText::ready(std::string_view text, bool bold) {
    if (!ok()) return true;
    // A new number lets open() ask the fetcher once more for pieces still on their way.
    ++asks_;
    bool ready = true;
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;  // the Latin pieces are open from the start
            continue;
        }
        uint32_t cp = nextCodepoint(text, i);
        // The joined forms of Arabic letters lie in a piece of their own range.
        for (uint32_t c : {cp, cp >= 0x0600 && cp <= 0x06FF ? 0xFE8Fu : cp}) {
            // U+0628, for example, also asks for the piece holding U+FE8F. Other letters go round
            // twice with the same value, which open() answers without a second fetch.
            int p = table_.find(c, bold);
            if (p >= 0 && open(*fonts_[static_cast<size_t>(p)]) == State::Waiting) ready = false;
        }
    }
    return ready;
}

// Counts letters after ordering, leaving out spaces and those that draw nothing. A letter that is
// neither box nor drawn has no picture in the atlas: its glyph is blank or did not fit. Looking it
// up rasterises it, so checking also fills the atlas.
TextCheck StbText::check(std::string_view text, bool bold) {
    TextCheck out;
    if (!ok()) return out;
    out.waiting = !ready(text, bold);
    for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        for (uint32_t cp :
             arrange(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start))) {
            Resolved r = resolve(cp, bold);
            if (!r.font || cp == ' ') continue;
            ++out.letters;
            const Glyph& g = glyph(r);
            if (isBox(r)) ++out.boxes;
            else if (g.aw > 0) ++out.drawn;
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

// Packs glyphs left to right on shelves as high as their tallest glyph, one pixel apart so that
// neighbours do not bleed when sampled. In a 512 atlas at x 500 with a shelf 40 high, a glyph 30
// wide starts a new shelf 41 lower. On false x and y are left alone.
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
    // Rows are copied singly because the stride doubles: row 3 of a 512 atlas goes from byte 1536
    // to 3072. atlasSize_ serves as the old stride here, so it changes last.
    std::vector<uint8_t> next(static_cast<size_t>(bigger) * bigger, 0);
    for (int row = 0; row < atlasSize_; ++row)
        std::memcpy(&next[static_cast<size_t>(row) * bigger], &atlas_[static_cast<size_t>(row) * atlasSize_],
                    static_cast<size_t>(atlasSize_));
    atlas_.swap(next);
    // The shelf in use continues; a new one may now run the full width.
    atlasSize_ = bigger;
}

// One glyph's distance field, as stb_truetype hands it out, with its metrics.
struct StbText::Sdf {
    // Allocated by stb_truetype and freed in store(), so each result must be stored once. Null for
    // a glyph without an outline, such as a space.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    float advance = 0;
};

// Glyph numbers repeat between fonts, so the font's index fills the upper half: glyph 5 of font 2
// gives 0x200000005.
uint64_t StbText::key(const Resolved& r) const {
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

// Takes over the pixels and frees them, placed or not. A glyph without a picture is cached as
// well: its advance still spaces the line, and it is not rasterised again.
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
        // Stays set once any glyph has found no room.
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
    return glyphs_.emplace(key, g).first->second;
}

const StbText::Glyph& StbText::glyph(const Resolved& r) {
    uint64_t k = key(r);
    if (auto it = glyphs_.find(k); it != glyphs_.end()) return it->second;
    return store(k, rasterise(r));
}

// Works in three steps: collect the glyphs not yet cached, rasterise them in parallel, store them
// one after another. Resolving may open fonts and storing changes the atlas, so both stay on the
// calling thread, outside the time the workers run.
void StbText::prepare(const std::vector<Request>& texts) {
    if (!ok()) return;
    missing_.clear();
    for (const Request& t : texts)
        for (size_t start = 0;;) {
            size_t nl = t.text.find('\n', start);
            for (uint32_t cp : arrange(t.text.substr(start, nl == std::string_view::npos ? nl : nl - start))) {
                Resolved r = resolve(cp, t.bold);
                if (!r.font) continue;
                uint64_t k = key(r);
                // A glyph listed twice would be rasterised twice and take two places in the atlas.
                if (glyphs_.count(k) ||
                    std::any_of(missing_.begin(), missing_.end(), [k](const auto& m) { return m.first == k; }))
                    continue;
                missing_.emplace_back(k, r);
            }
            if (nl == std::string_view::npos) break;
            start = nl + 1;
        }
    if (missing_.empty()) return;
    std::vector<Sdf> done(missing_.size());
#ifdef __EMSCRIPTEN__
    for (size_t i = 0; i < missing_.size(); ++i) done[i] = rasterise(missing_[i].second);
#else
    // A few glyphs are not worth a thread; a screenful of new text is.
    constexpr size_t kGlyphsPerWorker = 6;
    // With 20 glyphs on 8 cores this is min(4, 3, 7), so 3 workers beside the calling thread.
    // Under 6 glyphs, or where the core count is unknown and reported as 0, there are none.
    size_t workers = std::min<size_t>(
        {4, missing_.size() / kGlyphsPerWorker, std::max(1u, std::thread::hardware_concurrency()) - 1});
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The counter hands each index to one thread, so no two write the same element of done.
        for (size_t i; (i = next.fetch_add(1)) < missing_.size();) done[i] = rasterise(missing_[i].second);
    };
    std::vector<std::thread> pool;
    for (size_t w = 0; w < workers; ++w) pool.emplace_back(work);
    // The calling thread takes its share, which also gets the work done when there are no workers.
    work();
    for (std::thread& t : pool) t.join();
#endif
    // Placed in the order first seen, as drawing the texts one by one would have placed them.
    for (size_t i = 0; i < missing_.size(); ++i) store(missing_[i].first, done[i]);
}

// In atlas pixels. Kerning pairs are glyph numbers of one font, so letters from different pieces
// get none.
float StbText::kern(const Resolved& a, const Resolved& b) const {
    if (!a.font || a.font != b.font) return 0;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&a.font->info, a.glyph, b.glyph)) * a.font->scale;
}

// Adds up the same kerning and advances as the pen in layout(); change both together or aligned
// text will shift.
float StbText::lineWidth(const std::vector<uint32_t>& letters, bool bold, float k) {
    float w = 0;
    Resolved prev{nullptr, 0};
    for (uint32_t cp : letters) {
        Resolved r = resolve(cp, bold);
        if (!r.font) continue;
        w += kern(prev, r) + glyph(r).advance;
        prev = r;
    }
    return w * k;
}

// Appends to out without clearing it. Positions are relative to the anchor with y upwards, and
// glyphs not yet cached are rasterised on the way.
void StbText::layout(std::string_view text, const TextLayoutParams& p, std::vector<GlyphQuad>& out) {
    if (!ok() || text.empty()) return;
    Font* main = p.bold ? bold_ : regular_;
    float k = p.size / static_cast<float>(desc_.glyphPixels);  // atlas pixels to label units
    // Views into the caller's text, valid during this call; the member just keeps its storage for
    // the next one.
    std::vector<std::string_view>& lines = lines_;
    lines.clear();
    for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    float step = p.size * p.lineSpacing;
    // Three lines of size 20 at spacing 1.2 step by 24 and stand 20 + 48 = 68 high, so centred
    // text starts 34 above the anchor.
    float blockHeight = p.size + step * static_cast<float>(lines.size() - 1);
    float top = p.anchorTop ? 0 : blockHeight * 0.5f;
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::vector<uint32_t>& letters = arrange(lines[li]);
        // Uses the main font's ascent for every piece, so mixed scripts share one baseline.
        float baseline = top - main->ascent * k - step * static_cast<float>(li);
        float width = lineWidth(letters, p.bold, k);
        float pen = p.align == TextAlign::Left ? 0 : p.align == TextAlign::Right ? -width : -width * 0.5f;
        Resolved prev{nullptr, 0};
        for (uint32_t cp : letters) {
            Resolved r = resolve(cp, p.bold);
            if (!r.font) continue;
            pen += kern(prev, r) * k;
            prev = r;
            const Glyph& g = glyph(r);
            if (g.aw > 0) {
                float x0 = pen + g.xoff * k;
                // stb_truetype counts yoff downwards from the baseline, hence the minus: baseline
                // 10, yoff -30 and k 0.5 put the top at 25.
                float y1 = baseline - g.yoff * k;
                // The last four values are atlas pixels, not fractions, so they still hold after
                // the atlas has grown.
                out.push_back(
                    {x0, y1 - g.ah * k, x0 + g.aw * k, y1, float(g.ax), float(g.ay), float(g.aw), float(g.ah)});
            }
            pen += g.advance * k;
        }
    }
}

// The width of the widest line, in the units of size; the height is not measured. It shares
// lineWidth() with layout(), so both agree on where a line ends.
float StbText::measure(std::string_view text, float size, bool bold) {
    if (!ok()) return 0;
    float k = size / static_cast<float>(desc_.glyphPixels);
    float widest = 0;
    for (size_t start = 0;;) {
        size_t nl = text.find('\n', start);
        auto line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        widest = std::max(widest, lineWidth(arrange(line), bold, k));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return widest;
}

}  // namespace engine
