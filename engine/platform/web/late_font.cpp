#include "engine/platform/web/late_font.h"

#include <emscripten.h>

#include <string>

namespace engine {
namespace {

// clang-format off
EM_JS(int, frogFontReady, (const char* text), {
    return !window.frogFonts || window.frogFonts.ready(UTF8ToString(text)) ? 1 : 0;
});
// clang-format on

}  // namespace

bool lateFontReady(std::string_view text) {
    // Plain ASCII, by far the most common reply, never needs the page.
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    return ascii || frogFontReady(std::string(text).c_str()) != 0;
}

}  // namespace engine
