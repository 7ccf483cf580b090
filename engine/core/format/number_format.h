#pragma once
// The game's number texts: scores ("0,0"), the clock ("N2") and tolerant parsing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Thousands separators and at least two digits: 0 -> "00", 1234 -> "1,234", -195 -> "-195".
std::string formatScore(long long value);
// Exactly two decimals with thousands separators: 7.25 -> "7.25", 1234.5 -> "1,234.50".
std::string formatN2(double value);
// Plain decimal text of an integer, as the settings store keeps numbers.
std::string toDecimal(long long value);
// The shortest text that reads back as the same float: 12.5 -> "12.5", 1080 -> "1080", 1e+20 -> "1e+20".
std::string formatShortest(float value);

// Whole text must be an integer (optional sign, digits). No separators, no spaces.
std::optional<long long> parseInteger(std::string_view text);
// Decimal number that may carry "," thousands separators ("1,000.00" -> 1000).
std::optional<double> parseDecimal(std::string_view text);
// A size in pixels, "WIDTHxHEIGHT", both whole and above 0: "1080x1920" -> {1080, 1920}.
std::optional<std::pair<int, int>> parseSize(std::string_view text);

// Clamps a 64-bit result into the 32-bit range the stored scores use.
int32_t clampToInt32(long long value);

}  // namespace engine
