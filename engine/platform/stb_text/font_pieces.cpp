#include "engine/platform/stb_text/font_pieces.h"

#include <algorithm>

namespace engine {
namespace {

bool bareFileName(std::string_view f) {
    if (f.empty() || f.size() > 64 || f[0] == '.') return false;
    return std::all_of(f.begin(), f.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

// Reads hex digits at i, up to a letter that is not one; false when there are none or too many.
bool hex(std::string_view s, size_t& i, uint32_t& out) {
    size_t from = i;
    out = 0;
    for (; i < s.size() && i - from <= 6; ++i) {
        char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) break;
        out = out * 16 + static_cast<uint32_t>(d);
    }
    return i > from && i - from <= 6 && out <= 0x10FFFF;
}

}  // namespace

bool FontPieces::parse(std::string_view list) {
    pieces_.clear();
    regular_.clear();
    bold_.clear();
    for (size_t at = 0; at < list.size();) {
        size_t nl = list.find('\n', at);
        std::string_view line = list.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? list.size() : nl + 1;
        size_t space = line.find(' ');
        if (space == std::string_view::npos || line.size() < space + 4 || line[space + 2] != ' ') continue;
        std::string_view file = line.substr(0, space);
        char style = line[space + 1];
        if (line[0] == '#' || !bareFileName(file) || (style != 'r' && style != 'b')) continue;
        // The ranges: FIRST-LAST or FIRST, one space apart.
        std::vector<Span>& into = style == 'b' ? bold_ : regular_;
        size_t before = into.size();
        int index = static_cast<int>(pieces_.size());
        bool good = true;
        for (size_t i = space + 3; good && i <= line.size();) {
            Span sp{0, 0, index};
            good = hex(line, i, sp.first);
            sp.last = sp.first;
            if (good && i < line.size() && line[i] == '-') good = hex(line, ++i, sp.last) && sp.first <= sp.last;
            good = good && (i == line.size() || line[i] == ' ');
            into.push_back(sp);
            ++i;
        }
        if (!good) {
            into.resize(before);
            continue;
        }
        pieces_.push_back({std::string(file), style == 'b'});
    }
    // Sorted by first letter; a letter two pieces claim goes to the first listed, the later span is dropped.
    // (An insertion sort: the lists are a few hundred spans, read once, nearly in order already.)
    for (auto* spans : {&regular_, &bold_}) {
        std::vector<Span> kept;
        for (const Span& s : *spans) {
            auto at = kept.end();
            while (at != kept.begin() && (at - 1)->first > s.first) --at;
            bool clear = (at == kept.begin() || (at - 1)->last < s.first) && (at == kept.end() || s.last < at->first);
            if (clear) kept.insert(at, s);
        }
        spans->swap(kept);
    }
    return !pieces_.empty();
}

int FontPieces::lookUp(const std::vector<Span>& spans, uint32_t cp) {
    auto it = std::upper_bound(spans.begin(), spans.end(), cp, [](uint32_t v, const Span& s) { return v < s.first; });
    if (it == spans.begin()) return -1;
    --it;
    return cp <= it->last ? it->piece : -1;
}

int FontPieces::find(uint32_t cp, bool bold) const {
    if (bold)
        if (int p = lookUp(bold_, cp); p >= 0) return p;
    return lookUp(regular_, cp);
}

}  // namespace engine
