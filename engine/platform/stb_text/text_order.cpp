/*
 * Turns one line of code points from reading order into left-to-right drawing order without
 * changing its length. TextOrder::arrange runs the steps: a line with nothing from U+0590 up is
 * only copied; otherwise Arabic letters take their joined forms, the Devanagari short i moves, and
 * direction classes are settled into levels that drive the reversal. Each step works on what the
 * one before left, so their order matters. A letter swallowed by a ligature leaves U+200B behind,
 * which keeps the indexes of the letter, type and level arrays matching.
 */
#include "engine/platform/stb_text/text_order.h"

#include <algorithm>
#include <iterator>

namespace engine {
namespace {

// Arabic letters and the first of their presentation forms (isolated, final, initial, medial); a
// letter with two forms joins only the letter before it, one with one joins neither.
struct ArabicLetter {
    uint32_t letter, isolated;
    uint8_t forms;
};

// Must stay sorted by letter, because arabicLetter does a binary search. A letter's forms sit at
// isolated + 0 to 3: U+0628 has U+FE8F alone, U+FE90 final, U+FE91 initial and U+FE92 medial.
constexpr ArabicLetter kArabic[] = {
    {0x0621, 0xFE80, 1}, {0x0622, 0xFE81, 2}, {0x0623, 0xFE83, 2}, {0x0624, 0xFE85, 2}, {0x0625, 0xFE87, 2},
    {0x0626, 0xFE89, 4}, {0x0627, 0xFE8D, 2}, {0x0628, 0xFE8F, 4}, {0x0629, 0xFE93, 2}, {0x062A, 0xFE95, 4},
    {0x062B, 0xFE99, 4}, {0x062C, 0xFE9D, 4}, {0x062D, 0xFEA1, 4}, {0x062E, 0xFEA5, 4}, {0x062F, 0xFEA9, 2},
    {0x0630, 0xFEAB, 2}, {0x0631, 0xFEAD, 2}, {0x0632, 0xFEAF, 2}, {0x0633, 0xFEB1, 4}, {0x0634, 0xFEB5, 4},
    {0x0635, 0xFEB9, 4}, {0x0636, 0xFEBD, 4}, {0x0637, 0xFEC1, 4}, {0x0638, 0xFEC5, 4}, {0x0639, 0xFEC9, 4},
    {0x063A, 0xFECD, 4}, {0x0641, 0xFED1, 4}, {0x0642, 0xFED5, 4}, {0x0643, 0xFED9, 4}, {0x0644, 0xFEDD, 4},
    {0x0645, 0xFEE1, 4}, {0x0646, 0xFEE5, 4}, {0x0647, 0xFEE9, 4}, {0x0648, 0xFEED, 2}, {0x0649, 0xFEEF, 2},
    {0x064A, 0xFEF1, 4}, {0x0671, 0xFB50, 2}, {0x0679, 0xFB66, 4}, {0x067E, 0xFB56, 4}, {0x0686, 0xFB7A, 4},
    {0x0688, 0xFB88, 2}, {0x0691, 0xFB8C, 2}, {0x0698, 0xFB8A, 2}, {0x06A9, 0xFB8E, 4}, {0x06AF, 0xFB92, 4},
    {0x06BA, 0xFB9E, 2}, {0x06BE, 0xFBAA, 4}, {0x06C0, 0xFBA4, 2}, {0x06C1, 0xFBA6, 4}, {0x06CC, 0xFBFC, 4},
    {0x06D2, 0xFBAE, 2}, {0x06D3, 0xFBB0, 2},
};

const ArabicLetter* arabicLetter(uint32_t c) {
    auto it = std::lower_bound(std::begin(kArabic), std::end(kArabic), c,
                               [](const ArabicLetter& a, uint32_t v) { return a.letter < v; });
    return it != std::end(kArabic) && it->letter == c ? it : nullptr;
}

// Vowel signs and other marks written on a letter. joinArabic looks past them to find the real
// neighbour, and bidiClass gives them NSM so they follow their letter's direction.
bool arabicMark(uint32_t c) {
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED);
}

// Tatweel (U+0640) and the zero-width joiner (U+200D) connect on both sides but have no entry in
// kArabic, so both join tests ask for them separately.
bool joinCausing(uint32_t c) { return c == 0x0640 || c == 0x200D; }

// Joins the letter after it (4 forms or a joiner) / the letter before it (2 or 4 forms or a joiner).
bool joinsForward(uint32_t c) {
    const ArabicLetter* a = arabicLetter(c);
    return joinCausing(c) || (a && a->forms == 4);
}
bool joinsBackward(uint32_t c) {
    const ArabicLetter* a = arabicLetter(c);
    return joinCausing(c) || (a && a->forms >= 2);
}

// Gives the isolated ligature of lam with this alef; its final form is the next code point. 0
// means the letter is no alef and no ligature applies.
uint32_t lamAlef(uint32_t alef) {
    switch (alef) {
        case 0x0622: return 0xFEF5;
        case 0x0623: return 0xFEF7;
        case 0x0625: return 0xFEF9;
        case 0x0627: return 0xFEFB;
        default: return 0;
    }
}

// Reads the letters from in (the line as written) and writes their joined forms to out.
void joinArabic(const std::vector<uint32_t>& in, std::vector<uint32_t>& out) {
    // Finds the nearest letter that is not a mark, so U+0628 U+064E U+0628 still joins across the
    // vowel sign. At the line's edge it gives 0, which joins nothing. Both searches need in to
    // stay unjoined: the presentation forms are not in kArabic, so out must be another vector.
    auto before = [&](size_t i) -> uint32_t {
        while (i > 0)
            if (!arabicMark(in[--i])) return in[i];
        return 0;
    };
    auto after = [&](size_t i) -> uint32_t {
        while (++i < in.size())
            if (!arabicMark(in[i])) return in[i];
        return 0;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        const ArabicLetter* a = arabicLetter(in[i]);
        // One-form letters such as the hamza U+0621 keep their plain code point.
        if (!a || a->forms == 1) continue;
        bool prev = joinsForward(before(i));
        // Lam directly followed by an alef becomes one glyph. Since in still holds the alef, a
        // two-form letter, the letter after the ligature finds nothing joining forward and starts
        // afresh.
        if (in[i] == 0x0644 && i + 1 < in.size() && lamAlef(in[i + 1])) {
            out[i] = lamAlef(in[i + 1]) + (prev ? 1 : 0);
            out[i + 1] = 0x200B;  // the alef is in the ligature: it draws nothing of its own
            ++i;
            continue;
        }
        bool next = a->forms == 4 && joinsBackward(after(i));
        // Two U+0628 in a row: the first has only next, +2 gives U+FE91; the second has only prev,
        // +1 gives U+FE90.
        out[i] = a->isolated + (prev && next ? 3 : next ? 2 : prev ? 1 : 0);
    }
}

bool devanagariConsonant(uint32_t c) { return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F); }

// The short i (U+093F) is written after its consonant cluster and drawn before it.
void placeShortI(std::vector<uint32_t>& s) {
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] != 0x093F) continue;
        // Steps back over a nukta (U+093C) to the consonant, then over each virama (U+094D) and
        // consonant pair before it. U+0938 U+094D U+0925 U+093F: i = 3, j goes from 2 to 0, and
        // the rotation puts U+093F first with the rest in order.
        size_t j = i - 1;
        if (s[j] == 0x093C && j > 0) --j;
        if (!devanagariConsonant(s[j])) continue;
        while (j >= 2 && s[j - 1] == 0x094D && devanagariConsonant(s[j - 2])) j -= 2;
        std::rotate(s.begin() + static_cast<std::ptrdiff_t>(j), s.begin() + static_cast<std::ptrdiff_t>(i),
                    s.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

// Direction classes of the bidirectional algorithm, as far as names need them.
enum Bidi : uint8_t { L, R, AL, EN, AN, ES, ET, CS, NSM, BN, WS, ON };

bool between(uint32_t c, uint32_t a, uint32_t b) { return c >= a && c <= b; }

// The order of the tests counts, as several ranges overlap: marks are picked out before the
// letters of their block, and drawsNothing before the wide symbol ranges that contain some of its
// code points.
Bidi bidiClass(uint32_t c) {
    if (c < 0x80) {
        if (c >= '0' && c <= '9') return EN;
        if (c == '+' || c == '-') return ES;
        if (c == '#' || c == '$' || c == '%') return ET;
        if (c == ',' || c == '.' || c == '/' || c == ':') return CS;
        if (c == ' ' || c == '\t') return WS;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return L;
        return c < 0x20 ? BN : ON;
    }
    if (c < 0x100) {
        if (c == 0xA0) return CS;
        if (between(c, 0xA2, 0xA5) || c == 0xB0 || c == 0xB1) return ET;
        if (c == 0xAD) return BN;
        return c >= 0xC0 && c != 0xD7 && c != 0xF7 ? L : c == 0xAA || c == 0xB5 || c == 0xBA ? L : ON;
    }
    if (between(c, 0x0300, 0x036F)) return NSM;
    if (between(c, 0x0590, 0x05FF)) {
        bool mark = between(c, 0x0591, 0x05BD) || c == 0x05BF || between(c, 0x05C1, 0x05C2) ||
                    between(c, 0x05C4, 0x05C5) || c == 0x05C7;
        return mark ? NSM : R;
    }
    if (between(c, 0x0600, 0x06FF)) {
        if (arabicMark(c)) return NSM;
        if (between(c, 0x0660, 0x0669) || between(c, 0x066B, 0x066C) || between(c, 0x0600, 0x0605)) return AN;
        if (c == 0x066A) return ET;
        if (between(c, 0x06F0, 0x06F9)) return EN;
        if (c == 0x060C) return CS;
        return AL;
    }
    if (between(c, 0x0700, 0x08FF)) return AL;
    if (between(c, 0x0900, 0x0DFF)) {
        bool mark = between(c, 0x0900, 0x0902) || c == 0x093A || c == 0x093C || between(c, 0x0941, 0x0948) ||
                    c == 0x094D || between(c, 0x0951, 0x0957) || between(c, 0x0962, 0x0963);
        return mark ? NSM : L;
    }
    if (between(c, 0x0E00, 0x0E7F))
        return c == 0x0E31 || between(c, 0x0E34, 0x0E3A) || between(c, 0x0E47, 0x0E4E) ? NSM : L;
    // Both direction marks lie inside drawsNothing's range, so they are tested first; otherwise
    // they would become BN and lose their direction.
    if (c == 0x200E) return L;
    if (c == 0x200F) return R;
    if (drawsNothing(c)) return BN;
    if (between(c, 0x2000, 0x200A)) return WS;
    if (between(c, 0x2010, 0x2BFF) || between(c, 0x3000, 0x303F) || between(c, 0xFE30, 0xFE4F) || c >= 0x1F000)
        return ON;
    if (between(c, 0xFB1D, 0xFB4F)) return R;
    if (between(c, 0xFB50, 0xFDFF) || between(c, 0xFE70, 0xFEFE)) return AL;
    return L;
}

uint32_t mirrored(uint32_t c) {
    switch (c) {
        case '(': return ')';
        case ')': return '(';
        case '[': return ']';
        case ']': return '[';
        case '{': return '}';
        case '}': return '{';
        case '<': return '>';
        case '>': return '<';
        case 0xAB: return 0xBB;
        case 0xBB: return 0xAB;
        default: return c;
    }
}

// Used once AL has become R and the marks, separators and number signs are replaced, so whatever
// fails this test is a neutral: WS, BN or ON.
bool strongOrNumber(uint8_t t) { return t == L || t == R || t == EN || t == AN; }

}  // namespace

// Includes U+200B, which joinArabic leaves in place of a ligature's alef.
bool drawsNothing(uint32_t c) {
    return c == 0xAD || between(c, 0x200B, 0x200F) || between(c, 0x202A, 0x202E) || between(c, 0x2060, 0x2064) ||
           between(c, 0xFE00, 0xFE0F) || c == 0xFEFF || between(c, 0xE0000, 0xE0FFF) || c < 0x20;
}

// logical and visual must be different vectors, since logical is read again after visual has been
// changed.
void TextOrder::arrange(const std::vector<uint32_t>& logical, std::vector<uint32_t>& visual) {
    visual = logical;
    // Below U+0590 no character runs right to left, so every level would come out 0 and the copy
    // is already the answer.
    bool complex = false;
    for (uint32_t c : visual) complex = complex || c >= 0x0590;
    if (!complex) return;
    joinArabic(logical, visual);
    placeShortI(visual);

    size_t n = visual.size();
    std::vector<uint8_t>& t = types_;
    t.resize(n);
    for (size_t i = 0; i < n; ++i) t[i] = bidiClass(visual[i]);
    // The first letter with a direction decides the line's: 0 is left to right, 1 right to left. A
    // line without one stays 0.
    uint8_t para = 0;
    for (uint8_t c : t)
        if (c == L || c == R || c == AL) {
            para = c == L ? 0 : 1;
            break;
        }
    uint8_t sor = para ? R : L;
    // Weak types: marks take the letter before, numbers after Arabic are Arabic numbers, separators
    // between numbers join them, and numbers after Latin read as Latin.
    for (size_t i = 0; i < n; ++i)
        if (t[i] == NSM) t[i] = i ? t[i - 1] : sor;
    uint8_t strong = sor;
    for (size_t i = 0; i < n; ++i) {
        if (t[i] == L || t[i] == R || t[i] == AL) strong = t[i];
        if (t[i] == EN && strong == AL) t[i] = AN;
    }
    // Only now may AL merge with R, because the number pass above had to tell them apart.
    for (auto& c : t)
        if (c == AL) c = R;
    // Separators and number signs read as the neutrals they are; a name seldom has any.
    for (auto& c : t)
        if (c == ES || c == ET || c == CS) c = ON;
    strong = sor;
    for (size_t i = 0; i < n; ++i) {
        if (t[i] == L || t[i] == R) strong = t[i];
        if (t[i] == EN && strong == L) t[i] = L;
    }
    // Neutrals between letters of one direction take it, others the line's.
    for (size_t i = 0; i < n; ++i) {
        if (strongOrNumber(t[i])) continue;
        size_t j = i;
        while (j < n && !strongOrNumber(t[j])) ++j;
        // A number counts as R here, and the line's edges count as its own direction. A space
        // between Hebrew and Latin has differing sides, so it takes sor.
        uint8_t before = i ? uint8_t(t[i - 1] == L ? L : R) : sor;
        uint8_t after = j < n ? uint8_t(t[j] == L ? L : R) : sor;
        uint8_t dir = before == after ? before : sor;
        for (size_t k = i; k < j; ++k) t[k] = dir;
        i = j - 1;
    }
    std::vector<uint8_t>& lv = levels_;
    lv.resize(n);
    uint8_t highest = para;
    // Odd levels run right to left, even ones left to right. Numbers get 2 beside right-to-left
    // text, so they are reversed twice and read normally.
    for (size_t i = 0; i < n; ++i) {
        if (para == 0) lv[i] = t[i] == R ? 1 : (t[i] == AN || t[i] == EN) ? 2 : 0;
        else lv[i] = t[i] == L || t[i] == EN || t[i] == AN ? 2 : 1;
        highest = std::max(highest, lv[i]);
    }
    // Spaces at the line's end keep the line's own level.
    for (size_t i = n; i > 0 && (bidiClass(logical[i - 1]) == WS || bidiClass(logical[i - 1]) == BN); --i)
        lv[i - 1] = para;
    // Brackets are swapped while letters and levels still share their indexes, before anything is
    // reversed.
    for (size_t i = 0; i < n; ++i)
        if (lv[i] & 1) visual[i] = mirrored(visual[i]);
    // Reverses runs from the highest level down to 1. Letters A B 1 2 in a right-to-left line have
    // levels 1 1 2 2: level 2 gives A B 2 1, then level 1 gives 1 2 B A.
    for (uint8_t level = highest; level >= 1; --level)
        for (size_t i = 0; i < n; ++i) {
            if (lv[i] < level) continue;
            size_t j = i;
            while (j < n && lv[j] >= level) ++j;
            std::reverse(visual.begin() + static_cast<std::ptrdiff_t>(i),
                         visual.begin() + static_cast<std::ptrdiff_t>(j));
            std::reverse(lv.begin() + static_cast<std::ptrdiff_t>(i), lv.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
}

}  // namespace engine
