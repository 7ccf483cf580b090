#pragma once
// Puts one line's letters in the order and forms they are drawn in, left to right: Arabic letters in
// their joined forms (the fonts' presentation forms), a Devanagari short i before its consonant,
// right-to-left runs (Hebrew, Arabic) reversed with their brackets mirrored, numbers inside them left
// to right. Names carry no embedding controls, so those are not followed. Does not pick fonts or glyphs.
#include <cstdint>
#include <vector>

namespace engine {

class TextOrder {
public:
    // visual receives the letters of logical in drawing order; the buffers are kept between calls.
    void arrange(const std::vector<uint32_t>& logical, std::vector<uint32_t>& visual);

private:
    std::vector<uint8_t> types_;
    std::vector<uint8_t> levels_;
};

// Letters that take no room and draw nothing: joiners, direction marks, variation selectors.
bool drawsNothing(uint32_t codepoint);

}  // namespace engine
