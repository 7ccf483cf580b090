#pragma once
// Script lines for the headless runner: "@FRAME command args".
#include <string>
#include <vector>

namespace headless {

struct ScriptLine {
    long long frame = 0;            // applied before this frame's step (0: before the first frame)
    std::string command;
    std::vector<std::string> args;  // words after the command
    std::string rest;               // the text after the command, as written (for texts with spaces)
    int lineNumber = 0;
};

// Parses a whole script; bad lines are reported in `errors` and skipped.
std::vector<ScriptLine> parseScript(const std::string& text, std::vector<std::string>& errors);
// One line; returns false with an error message for a line that is not a command.
bool parseLine(const std::string& line, int lineNumber, ScriptLine& out, std::string& error);
// "\n" and "\\" escapes in reply bodies and texts.
std::string unescapeText(const std::string& text);

}  // namespace headless
