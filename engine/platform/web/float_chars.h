#pragma once
// std::to_chars for floats, which the web compiler's C++ library lacks: the shortest text that reads
// back as the same float. Forced into the game's sources in the web build only.
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace std {

inline to_chars_result to_chars(char* first, char* last, float value) {
    char buf[32];
    int n = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    if (n <= 0 || n > last - first) return {last, errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = buf[i];
    return {first + n, errc{}};
}

}  // namespace std
