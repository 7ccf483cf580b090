#pragma once
// Script lines for the headless runner: "@FRAME command args", read word by word against the command table.
#include <string>
#include <vector>

namespace headless {

// What one argument of a command is.
enum class ArgKind {
    Word,     // one word
    Number,   // one decimal number
    Integer,  // one whole number
    Text,     // the rest of the line as written, spaces included (may be empty)
    Words,    // zero or more words to the end of the line
};

// A script command: its name and its arguments in order (Text and Words only last).
struct CommandSpec {
    const char* name;
    std::vector<ArgKind> args;
};

// Every command the runner knows.
const std::vector<CommandSpec>& scriptCommands();
const CommandSpec* findCommand(const std::string& name);

struct ScriptLine {
    long long frame = 0;  // applied before this frame's step (0: before the first frame)
    std::string command;
    std::vector<std::string> args;  // one entry per argument of the command, by position; Words adds one per word
    std::string rest;               // the text after the command, as written
    int lineNumber = 0;
};

// Parses a whole script; bad lines are reported in `errors` (with their line numbers) and skipped.
std::vector<ScriptLine> parseScript(const std::string& text, std::vector<std::string>& errors);
// One line; returns false for a blank or comment line, and false with an error for a malformed one.
bool parseLine(const std::string& line, int lineNumber, ScriptLine& out, std::string& error);
// "\n" and "\\" escapes in reply bodies and texts.
std::string unescapeText(const std::string& text);

}  // namespace headless
