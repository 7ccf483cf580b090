#pragma once
// The list of font pieces: small font files, each holding the letters of one range of one face, and the
// letters each draws (pieces.txt beside them, written when the fonts are cut). Does not open the pieces.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontPieces {
public:
    struct Piece {
        std::string file;  // a bare file name beside the list
        bool bold = false;
    };

    // Lines "FILE STYLE RANGE...", STYLE r or b, RANGE hex FIRST-LAST or one hex code point; # starts a
    // comment. A line that does not read so is left out. False when nothing could be read.
    bool parse(std::string_view list);
    // The piece that draws the letter, a bold piece first for bold text; -1 when none does.
    int find(uint32_t codepoint, bool bold) const;
    const std::vector<Piece>& pieces() const { return pieces_; }

private:
    struct Span {
        uint32_t first, last;
        int piece;
    };
    static int lookUp(const std::vector<Span>& spans, uint32_t codepoint);
    std::vector<Piece> pieces_;
    std::vector<Span> regular_, bold_;  // sorted, not overlapping
};

}  // namespace engine
