#pragma once
// Lays out UTF-8 labels with stb_truetype into signed-distance glyphs kept in one growing atlas.
// The letters come from font pieces (font_pieces.h), each opened on the first letter it draws: Latin,
// Greek and Cyrillic from DejaVu Sans, the other scripts from Noto, emoji from Symbola. Lines are drawn
// in their reading order (text_order.h); a letter no piece has shows as a box.
// Does not touch the GPU: the renderer uploads the atlas when it changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/scene/components.h"
#include "engine/platform/stb_text/font_pieces.h"
#include "engine/platform/stb_text/text_order.h"

namespace engine {

// What asking for a font piece that is not in the font folder yet gives.
enum class PieceFetch { OnItsWay, In, CannotBeHad };

struct StbTextDesc {
    std::string fontDir;   // empty: $FROG_FONT_DIR, then the build's font pieces
    int glyphPixels = 48;  // line height the glyphs are rasterised at
    int atlasSize = 512;   // first atlas edge; doubles when full
    int maxAtlasSize = 4096;
};

// Brings a piece into the font folder (the phone page fetches it); asked again until it is in or cannot
// be had. Unset: a piece that is not there is missing, and its letters show as boxes.
using PieceFetcher = std::function<PieceFetch(const std::string& file)>;

// What a line of text comes to once laid out: its letters, how many draw a shape, and how many show
// as the box (no piece has them, or theirs could not be had).
struct TextCheck {
    int letters = 0;
    int drawn = 0;
    int boxes = 0;
    bool waiting = false;  // a piece it needs is on its way
};

// One glyph placed in label units (line height = size), y up, with its atlas rectangle in pixels.
struct GlyphQuad {
    float x0, y0, x1, y1;  // x0,y0 bottom-left
    float ax, ay, aw, ah;  // atlas pixels, ay is the top row
};

struct TextLayoutParams {
    float size = 1;  // line height
    TextAlign align = TextAlign::Center;
    float lineSpacing = 1;
    bool anchorTop = false;
    bool bold = false;
};

class StbText {
public:
    explicit StbText(StbTextDesc desc = {}, PieceFetcher fetch = {});
    ~StbText();
    StbText(const StbText&) = delete;
    StbText& operator=(const StbText&) = delete;

    // False when no Latin font could be read; layouts are then empty.
    bool ok() const { return regular_ != nullptr; }
    const std::string& error() const { return error_; }
    // The folder the font pieces are in.
    const std::string& fontDir() const { return dir_; }

    // True when every piece the text draws from is open, or cannot be had; otherwise asks for those on
    // their way (see PieceFetcher): show the text only once this is true.
    bool ready(std::string_view text, bool bold = false);
    // How the text lays out, for the tests and the browser test's hook.
    TextCheck check(std::string_view text, bool bold);

    // Appends the glyphs of text around the origin. Glyphs missing from every font show as a box.
    void layout(std::string_view text, const TextLayoutParams& p, std::vector<GlyphQuad>& out);
    // Width of the widest line, in label units.
    float measure(std::string_view text, float size, bool bold);
    // Rasterises the glyphs these texts lack, several at once, and places them in the atlas in the order
    // layouts of the same texts would have: what a screen shows first costs one glyph's time, not all.
    struct Request {
        std::string_view text;
        bool bold = false;
    };
    void prepare(const std::vector<Request>& texts);

    // The atlas: one byte of distance per pixel, row 0 at the top.
    int atlasSize() const { return atlasSize_; }
    const std::vector<uint8_t>& atlasPixels() const { return atlas_; }
    // Changes each time glyphs are added; the renderer uploads when it differs from what it has.
    uint64_t atlasVersion() const { return version_; }
    // Distance value at the glyph edge, and distance units per atlas pixel (both 0..1 scale).
    float edgeValue() const { return onEdge_ / 255.0f; }
    float distancePerPixel() const { return distScale_ / 255.0f; }
    int glyphPixels() const { return desc_.glyphPixels; }
    // True once a glyph found no room even in the largest atlas; such glyphs are left out.
    bool atlasFull() const { return full_; }

private:
    struct Font;
    struct Glyph {
        int ax = 0, ay = 0, aw = 0, ah = 0;
        float xoff = 0, yoff = 0, advance = 0;
    };
    struct Resolved {
        Font* font;
        int glyph;
    };

    enum class State { Unasked, Open, Waiting, Missing };
    State open(Font& font);
    void usePieces(const std::string& dir, std::string_view list);
    Resolved resolve(uint32_t codepoint, bool bold);
    Resolved box(bool bold) const;
    bool isBox(const Resolved& r) const;
    // The line's letters in drawing order, in visual_.
    const std::vector<uint32_t>& arrange(std::string_view line);
    float kern(const Resolved& a, const Resolved& b) const;
    struct Sdf;
    uint64_t key(const Resolved& r) const;
    Sdf rasterise(const Resolved& r) const;
    const Glyph& store(uint64_t key, Sdf sdf);
    const Glyph& glyph(const Resolved& r);
    bool place(int w, int h, int& x, int& y);
    void grow();
    float lineWidth(const std::vector<uint32_t>& letters, bool bold, float k);

    StbTextDesc desc_;
    PieceFetcher fetch_;
    std::string dir_;
    std::string error_;
    FontPieces table_;
    uint64_t asks_ = 1;
    float emPixels_ = 0;                        // atlas pixels to the em, set by the first font opened (Latin)
    std::vector<std::unique_ptr<Font>> fonts_;  // one per piece, in the list's order
    Font* regular_ = nullptr;                   // the Latin pieces: line metrics and the box
    Font* bold_ = nullptr;
    TextOrder order_;
    std::vector<uint32_t> logical_, visual_;  // kept between layouts, like lines_
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> atlas_;
    std::vector<std::string_view> lines_;                 // kept between layouts, so an idle frame allocates nothing
    std::vector<std::pair<uint64_t, Resolved>> missing_;  // kept between prepares, likewise
    int atlasSize_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    uint64_t version_ = 1;
    bool full_ = false;
    int padding_ = 6;
    float onEdge_ = 128;
    float distScale_ = 0;
};

// Next code point of UTF-8 text at i (advancing i); malformed bytes read as U+FFFD.
uint32_t nextCodepoint(std::string_view text, size_t& i);

}  // namespace engine
