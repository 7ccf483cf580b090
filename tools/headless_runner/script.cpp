#include "tools/headless_runner/script.h"

#include <charconv>
#include <sstream>

namespace headless {

std::string unescapeText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char c = text[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool parseLine(const std::string& raw, int lineNumber, ScriptLine& out, std::string& error) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line[p] == '#') return false;
    if (line[p] != '@') {
        error = "line " + std::to_string(lineNumber) + ": expected @FRAME";
        return false;
    }
    size_t end = line.find_first_of(" \t", p);
    std::string frameText = line.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
    long long frame = 0;
    auto [ptr, ec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
    if (ec != std::errc() || ptr != frameText.data() + frameText.size() || frame < 0) {
        error = "line " + std::to_string(lineNumber) + ": bad frame \"" + frameText + "\"";
        return false;
    }
    out = {};
    out.frame = frame;
    out.lineNumber = lineNumber;
    if (end == std::string::npos) {
        error = "line " + std::to_string(lineNumber) + ": missing command";
        return false;
    }
    size_t c = line.find_first_not_of(" \t", end);
    if (c == std::string::npos) {
        error = "line " + std::to_string(lineNumber) + ": missing command";
        return false;
    }
    size_t ce = line.find_first_of(" \t", c);
    out.command = line.substr(c, ce == std::string::npos ? std::string::npos : ce - c);
    if (ce != std::string::npos) {
        out.rest = line.substr(ce + 1);
        std::istringstream words(out.rest);
        for (std::string w; words >> w;) out.args.push_back(w);
    }
    return true;
}

std::vector<ScriptLine> parseScript(const std::string& text, std::vector<std::string>& errors) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    int n = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++n;
        ScriptLine l;
        std::string error;
        if (parseLine(raw, n, l, error)) lines.push_back(l);
        else if (!error.empty()) errors.push_back(error);
    }
    return lines;
}

}  // namespace headless
