#pragma once
// The font pieces come to the page only when a text needs them (shell/font_pieces.js). Text from outside
// the game (a typed name, a ranking reply) waits at a gate until every piece it draws from is in, so it
// never shows as boxes first; any other text waits in the renderer. Does not draw or keep text.
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/stb_text/stb_text.h"

namespace engine {

// Asks the page for a piece, written into the font folder once fetched.
PieceFetch fetchFontPiece(const std::string& file);

// True when the text can be shown now; otherwise its pieces are on their way: ask again next frame.
using TextGate = std::function<bool(std::string_view text)>;

}  // namespace engine
