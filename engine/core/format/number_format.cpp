#include "engine/core/format/number_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace engine {
namespace {
std::string groupThousands(std::string digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}
}  // namespace

std::string toDecimal(long long value) { return std::to_string(value); }

std::string formatShortest(float value) {
    // Hand-rolled because the web build's C++ library has no floating-point std::to_chars.
    // Fewest significant digits that read back, then plain or exponent form, whichever is shorter.
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    char sci[32];
    int digits = 1;
    for (;; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        if (digits == 9 || std::strtof(sci, nullptr) == value) break;
    }
    int exponent = std::atoi(std::strchr(sci, 'e') + 1);
    char plain[64];
    std::snprintf(plain, sizeof plain, "%.*f", std::max(0, digits - 1 - exponent), static_cast<double>(value));
    return std::strlen(plain) <= std::strlen(sci) ? plain : sci;
}

std::string formatScore(long long value) {
    bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return (negative ? "-" : "") + groupThousands(digits);
}

// Hundredths of |value| rounded half to even, as printf rounds, in exact integer steps; empty when they
// would not fit in 64 bits. The round clock is formatted every frame and printf's exact path is slow.
std::optional<unsigned long long> hundredths(double value) {
    int exponent = 0;
    double fraction = std::frexp(std::fabs(value), &exponent);
    // |value| = mantissa * 2^(exponent - 53) exactly.
    auto mantissa = static_cast<unsigned long long>(std::ldexp(fraction, 53));
    int shift = 53 - exponent;
    if (shift <= 0) {
        if (exponent > 56) return std::nullopt;  // the hundredths would pass 2^63
        return (mantissa * 100) << -shift;
    }
    if (shift >= 64) return 0ULL;                // under 2^60 / 2^64 of a hundredth: rounds to nothing
    unsigned long long scaled = mantissa * 100;  // under 2^60
    unsigned long long whole = scaled >> shift, rest = scaled & ((1ULL << shift) - 1), half = 1ULL << (shift - 1);
    if (rest > half || (rest == half && (whole & 1))) ++whole;
    return whole;
}

std::string formatN2(double value) {
    if (!std::isfinite(value)) return "0.00";
    std::string text;
    if (auto h = hundredths(value)) {
        std::string digits = std::to_string(*h);
        if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
        text = (std::signbit(value) ? "-" : "") + digits.substr(0, digits.size() - 2) + "." +
               digits.substr(digits.size() - 2);
    } else {
        // Room for every digit of the largest double, so a huge clock value is never cut.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.2f", value);
        text = buf;
    }
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    auto dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string frac = text.substr(dot);
    std::string out = groupThousands(whole) + frac;
    if (negative && out != "0.00") out.insert(0, "-");
    return out;
}

std::optional<long long> parseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') ++begin;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> parseDecimal(std::string_view text) {
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text) {
        if (c == ',') continue;
        // Only plain decimal text: no spaces, hex, infinities or exponents sneak in through strtod.
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+')) return std::nullopt;
        cleaned += c;
    }
    if (cleaned.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(cleaned.c_str(), &end);
    if (end != cleaned.c_str() + cleaned.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::pair<int, int>> parseSize(std::string_view text) {
    size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    int w = 0, h = 0;
    auto whole = [](std::string_view part, int& out) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return ec == std::errc() && end == part.data() + part.size() && out > 0;
    };
    if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return std::nullopt;
    return std::pair{w, h};
}

int32_t clampToInt32(long long value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace engine
