#pragma once
// The score upload as the game forms it, for the tests that send one over the network themselves.
#include <cctype>
#include <string>
#include <string_view>

namespace frogtest {

// Form value encoding as an HTTP client does it, on top of the game's name escape.
inline std::string formValue(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The score write's body: dataCHK=SCORE&dataWrite=SCORE=NAME,JUMP, the name already escaped as the game does.
inline std::string writeForm(int score, const std::string& escapedName, const std::string& jump) {
    std::string s = std::to_string(score);
    return "dataCHK=" + formValue(s) + "&dataWrite=" + formValue(s + "=" + escapedName + "," + jump);
}

}  // namespace frogtest
