/*
 * Asks the page's script for a font file and turns its numeric answer into a PieceFetch.
 */
#include "engine/platform/web/font_pieces.h"

#include <emscripten.h>

namespace engine {
namespace {

// clang-format off
EM_JS(int, frogFontPiece, (const char* file), {
    return window.frogFonts ? window.frogFonts.want(UTF8ToString(file)) : 2;
});
// clang-format on

}  // namespace

PieceFetch fetchFontPiece(const std::string& file) {
    switch (frogFontPiece(file.c_str())) {
        case 0: return PieceFetch::OnItsWay;
        case 1: return PieceFetch::In;
        // A page without window.frogFonts answers 2 and ends here, as does an unknown number.
        default: return PieceFetch::CannotBeHad;
    }
}

}  // namespace engine
