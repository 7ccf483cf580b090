/*
 * Turns script text into checked lines for the runner. The command table gives the argument kinds
 * of each command, and parseLine walks them to split and test the words, so a new command's syntax
 * needs only a table entry. Errors are returned as text and do not stop parseScript, which goes on
 * to the next line. Text arguments are kept with their escapes; the runner calls unescapeText when
 * it applies them.
 */
#include "tools/headless_runner/script.h"

#include <sstream>

#include "engine/core/format/number_format.h"

namespace headless {
namespace {

using K = ArgKind;

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Moves `at` past blanks, then returns the word there and moves past it.
std::string nextWord(const std::string& line, size_t& at) {
    while (at < line.size() && isSpace(line[at])) ++at;
    // At the end of the line both loops stop at once and the result is empty, which callers take
    // as "no more words".
    size_t begin = at;
    while (at < line.size() && !isSpace(line[at])) ++at;
    return line.substr(begin, at - begin);
}

// A value for `set TYPE KEY VALUE` must read as its type.
std::string checkSetting(const ScriptLine& l) {
    const std::string& type = l.args[0];
    const std::string& value = l.args[2];
    if (type == "int") return engine::parseInteger(value) ? "" : "\"" + value + "\" is not an int";
    if (type == "float") return engine::parseDecimal(value) ? "" : "\"" + value + "\" is not a float";
    // Any text will do for a string, even none.
    if (type == "string") return "";
    return "type must be int, float or string, not \"" + type + "\"";
}

}  // namespace

const std::vector<CommandSpec>& scriptCommands() {
    static const std::vector<CommandSpec> commands = {
        {"press", {K::Word}},
        {"release", {K::Word}},
        {"tap", {K::Word}},
        {"press-at", {K::Number, K::Number}},
        {"release-at", {K::Number, K::Number}},
        {"tap-at", {K::Number, K::Number}},
        {"down", {K::Number, K::Number}},
        {"move", {K::Number, K::Number}},
        {"up", {K::Number, K::Number}},
        {"hover", {K::Word}},
        {"back", {}},
        {"type", {K::Text}},
        {"done", {}},
        {"set", {K::Word, K::Word, K::Text}},
        {"delete", {K::Word}},
        {"reply", {K::Word, K::Integer, K::Integer, K::Text}},
        {"reply-error", {K::Word, K::Integer, K::Text}},
        {"dump", {}},
        {"dump-every", {K::Integer}},
        {"dump-on-change", {K::Word}},
        {"class-value", {K::Word, K::Word}},
        {"text", {K::Word, K::Text}},
        {"position", {K::Word, K::Number, K::Number, K::Number}},
        {"show", {K::Word}},
        {"call", {K::Word, K::Word, K::Words}},
    };
    return commands;
}

// The pointer stays valid for the whole run, because the table is a static that is not changed
// after it is built.
const CommandSpec* findCommand(const std::string& name) {
    for (const auto& c : scriptCommands())
        if (name == c.name) return &c;
    return nullptr;
}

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

// There are three outcomes: true with out filled, false with an error, and false with the error
// untouched for a blank line or comment. The caller must pass in an empty error to tell the last
// two apart.
bool parseLine(const std::string& raw, int lineNumber, ScriptLine& out, std::string& error) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    size_t at = 0;
    std::string first = nextWord(line, at);
    if (first.empty() || first[0] == '#') return false;
    if (first[0] != '@') return fail("expected @FRAME");
    auto frame = engine::parseInteger(std::string_view(first).substr(1));
    if (!frame || *frame < 0) return fail("bad frame \"" + first.substr(1) + "\"");

    ScriptLine l;
    l.frame = *frame;
    l.lineNumber = lineNumber;
    l.command = nextWord(line, at);
    if (l.command.empty()) return fail("missing command");
    const CommandSpec* spec = findCommand(l.command);
    if (!spec) return fail("unknown command \"" + l.command + "\"");
    // The word reader stopped on a blank, so one character is skipped to reach the rest.
    if (at < line.size()) l.rest = line.substr(at + 1);

    auto usage = [&] {
        std::string u = l.command;
        for (ArgKind k : spec->args)
            u += k == K::Word      ? " WORD"
                 : k == K::Number  ? " NUMBER"
                 : k == K::Integer ? " INTEGER"
                 : k == K::Text    ? " TEXT"
                                   : " WORDS...";
        return u;
    };
    for (ArgKind kind : spec->args) {
        // A text runs to the end of the line, so it must be the last kind in a command. In "@5 set
        // string name  A B" the value is " A B", with the second blank kept. A missing text is an
        // empty string, not an error.
        if (kind == K::Text) {
            // One blank separates the text from what comes before; the rest is kept as written.
            l.args.push_back(at < line.size() ? line.substr(at + 1) : std::string());
            // Marks the line as used up, so the check for extra arguments below finds nothing.
            at = line.size();
            break;
        }
        if (kind == K::Words) {
            for (std::string w = nextWord(line, at); !w.empty(); w = nextWord(line, at)) l.args.push_back(w);
            break;
        }
        std::string word = nextWord(line, at);
        if (word.empty()) return fail("missing argument: " + usage());
        if (kind == K::Number && !engine::parseDecimal(word))
            return fail("\"" + word + "\" is not a number: " + usage());
        if (kind == K::Integer && !engine::parseInteger(word))
            return fail("\"" + word + "\" is not a whole number: " + usage());
        l.args.push_back(word);
    }
    if (!nextWord(line, at).empty()) return fail("too many arguments: " + usage());
    // Done after the loop because the kind of the value depends on an earlier argument, which the
    // table cannot express.
    if (l.command == "set")
        if (std::string bad = checkSetting(l); !bad.empty()) return fail(bad);
    // Assigned only on success, so a failed line leaves the caller's value as it was.
    out = std::move(l);
    return true;
}

std::vector<ScriptLine> parseScript(const std::string& text, std::vector<std::string>& errors) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    int n = 0;
    for (std::string raw; std::getline(in, raw);) {
        // Blank lines and comments count too, so the numbers in messages match the script file.
        ++n;
        ScriptLine l;
        // Fresh for each line; an old message would otherwise be reported again at the next
        // comment.
        std::string error;
        if (parseLine(raw, n, l, error)) lines.push_back(l);
        else if (!error.empty()) errors.push_back(error);
    }
    return lines;
}

}  // namespace headless
