#include "engine/platform/stb_text/font_pieces.h"

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

bool bareFileName(std::string_view f) {
    if (f.empty() || f.size() > 64 || f[0] == '.') return false;
    return std::all_of(f.begin(), f.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

bool hex(std::string_view s, uint32_t& out) {
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return err == std::errc() && end == s.data() + s.size() && out <= 0x10FFFF;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < line.size();) {
        size_t j = line.find(' ', i);
        if (j == std::string_view::npos) j = line.size();
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return out;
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
        auto w = words(line);
        if (w.size() < 3 || w[0][0] == '#' || !bareFileName(w[0]) || (w[1] != "r" && w[1] != "b")) continue;
        std::vector<Span> spans;
        bool good = true;
        int index = static_cast<int>(pieces_.size());
        for (size_t k = 2; k < w.size() && good; ++k) {
            size_t dash = w[k].find('-');
            Span s{0, 0, index};
            good = hex(w[k].substr(0, dash), s.first) &&
                   (dash == std::string_view::npos ? (s.last = s.first, true) : hex(w[k].substr(dash + 1), s.last)) &&
                   s.first <= s.last;
            spans.push_back(s);
        }
        if (!good) continue;
        pieces_.push_back({std::string(w[0]), w[1] == "b"});
        auto& into = w[1] == "b" ? bold_ : regular_;
        into.insert(into.end(), spans.begin(), spans.end());
    }
    for (auto* spans : {&regular_, &bold_}) {
        std::stable_sort(spans->begin(), spans->end(), [](const Span& a, const Span& b) { return a.first < b.first; });
        // A letter two pieces claim goes to the first listed; overlapping spans are dropped.
        std::vector<Span> kept;
        for (const Span& s : *spans)
            if (kept.empty() || s.first > kept.back().last) kept.push_back(s);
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
