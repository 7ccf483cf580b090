#pragma once
// The Hangul font comes to the page only when a text needs it (shell/frog.js). Text from outside the
// game (a typed name, a ranking reply) waits for it here before the game sees it, so the text drawer
// never reads the font before it is real. Does not draw or keep text.
#include <string_view>

namespace engine {

// True when every letter of text can be drawn now (or the font could not be had, so boxes show);
// otherwise asks the page for the font and returns false: ask again on a later frame.
bool lateFontReady(std::string_view text);

}  // namespace engine
