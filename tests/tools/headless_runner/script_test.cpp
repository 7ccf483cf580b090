/*
 * Pins down the headless runner's script language, from a line of text to its effect on a running
 * game. parseLine splits one line into frame, command and arguments, parseScript keeps the good
 * lines of a text and reports the bad ones, and a Run takes lines in and carries them out when
 * their frame comes. Two of the tests walk the runner's own command list, so a command added there
 * fails here until it has an example line and a handler.
 */
#include <gtest/gtest.h>

#include <set>

#include "tools/headless_runner/runner.h"

namespace {

using Words = std::vector<std::string>;

TEST(parseLine, readsEveryCommandsArgumentsByPosition) {
    struct Case {
        const char* line;
        const char* command;
        Words args;
    };
    // Words are split at spaces or tabs, but a closing text argument takes the rest of the line
    // with its inner spaces, so "hello  world" keeps both. A text left out becomes one empty
    // string instead of an error. Position alone decides what a word means: in "set string string
    // string s" the name is "string" and the value "string s". The backslash and n in a reply stay
    // two characters here. Blanks around the line and a carriage return at its end are dropped.
    const std::vector<Case> cases = {
        {"@3 press btn_Start", "press", {"btn_Start"}},
        {"@3 release btn_Start", "release", {"btn_Start"}},
        {"@3 tap pad1", "tap", {"pad1"}},
        {"@3 press-at 540 960.5", "press-at", {"540", "960.5"}},
        {"@3 release-at 540 960", "release-at", {"540", "960"}},
        {"@3 tap-at -1 2", "tap-at", {"-1", "2"}},
        {"@3 down 1 2", "down", {"1", "2"}},
        {"@3 move 1\t2", "move", {"1", "2"}},
        {"@3 up 1 2", "up", {"1", "2"}},
        {"@3 hover btn", "hover", {"btn"}},
        {"@3 back", "back", {}},
        {"@3 type hello  world", "type", {"hello  world"}},
        {"@3 type", "type", {""}},
        {"@3 done", "done", {}},
        {"@3 set float f 1.5", "set", {"float", "f", "1.5"}},
        {"@3 set string s hello", "set", {"string", "s", "hello"}},
        {"@3 set string string string s", "set", {"string", "string", "string s"}},
        {"@3 set int i 7", "set", {"int", "i", "7"}},
        {"@3 set string empty", "set", {"string", "empty", ""}},
        {"@3 delete key", "delete", {"key"}},
        {"@3 reply /web2.php 200 2 2 good\\nok", "reply", {"/web2.php", "200", "2", "2 good\\nok"}},
        {"@3 reply-error /web2.php 2 timed out", "reply-error", {"/web2.php", "2", "timed out"}},
        {"@3 dump", "dump", {}},
        {"@3 dump-every 10", "dump-every", {"10"}},
        {"@3 dump-on-change frog", "dump-on-change", {"frog"}},
        {"@3 class-value lotusLeafCreat.i 57", "class-value", {"lotusLeafCreat.i", "57"}},
        {"@3 text label a b c", "text", {"label", "a b c"}},
        {"@3 position frog 1 -2 3.5", "position", {"frog", "1", "-2", "3.5"}},
        {"@3 show levelCamera", "show", {"levelCamera"}},
        {"@3 call adBanner HideADBanner", "call", {"adBanner", "HideADBanner"}},
        {"@3 call obj op x y", "call", {"obj", "op", "x", "y"}},
        {"  @3   tap   pad1  \r", "tap", {"pad1"}},
    };
    // Gathers the commands that parsed, for the comparison with the full list after the loop.
    std::set<std::string> covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        headless::ScriptLine l;
        std::string error;
        // The 7 is a line number chosen by the caller; parseLine only passes it on into the
        // result.
        ASSERT_TRUE(headless::parseLine(c.line, 7, l, error)) << error;
        EXPECT_EQ(l.frame, 3);
        EXPECT_EQ(l.lineNumber, 7);
        EXPECT_EQ(l.command, c.command);
        EXPECT_EQ(l.args, c.args);
        covered.insert(l.command);
    }
    // Looks the other way round: each command the runner lists must have at least one row above.
    for (const auto& command : headless::scriptCommands()) EXPECT_TRUE(covered.count(command.name)) << command.name;
}

TEST(parseScript, refusesAMalformedLineWithItsLineNumber) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The number of arguments is checked before their kinds, and those messages end with the
    // command's usage. The value of set is judged by the type named before it, so it has messages
    // of its own. "set int i" fails there as well, because its missing text counts as an empty
    // string, which is not an int.
    for (auto c : std::initializer_list<Case>{
             {"tap pad1", "line 3: expected @FRAME"},
             {"@x tap pad1", "line 3: bad frame \"x\""},
             {"@-2 tap pad1", "line 3: bad frame \"-2\""},
             {"@4", "line 3: missing command"},
             {"@4 jump pad1", "line 3: unknown command \"jump\""},
             {"@4 tap", "line 3: missing argument: tap WORD"},
             {"@4 tap pad1 pad2", "line 3: too many arguments: tap WORD"},
             {"@4 down 1", "line 3: missing argument: down NUMBER NUMBER"},
             {"@4 down 1 y", "line 3: \"y\" is not a number: down NUMBER NUMBER"},
             {"@4 position frog 1 2", "line 3: missing argument: position WORD NUMBER NUMBER NUMBER"},
             {"@4 back now", "line 3: too many arguments: back"},
             {"@4 set int i seven", "line 3: \"seven\" is not an int"},
             {"@4 set int i", "line 3: \"\" is not an int"},
             {"@4 set float f 1.5x", "line 3: \"1.5x\" is not a float"},
             {"@4 set bool b true", "line 3: type must be int, float or string, not \"bool\""},
             {"@4 set string", "line 3: missing argument: set WORD WORD TEXT"},
             {"@4 reply /a.php ok 2 body", "line 3: \"ok\" is not a whole number: reply WORD INTEGER INTEGER TEXT"},
             {"@4 reply /a.php 200 1.5 body", "line 3: \"1.5\" is not a whole number: reply WORD INTEGER INTEGER TEXT"},
             {"@4 reply-error /a.php", "line 3: missing argument: reply-error WORD INTEGER TEXT"},
             {"@4 dump-every often", "line 3: \"often\" is not a whole number: dump-every INTEGER"},
             {"@4 call frog", "line 3: missing argument: call WORD WORD WORDS..."},
         }) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> errors;
        // The bad line is the third because the empty line before it counts too. Neither that
        // empty line nor the comment after it may yield an error or a script line.
        auto lines = headless::parseScript(std::string("@1 dump\n\n") + c.line + "\n# a comment\n@5 back\n", errors);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
        // One bad line does not stop the parsing: the dump before it and the back after it are
        // both kept.
        EXPECT_EQ(lines.size(), 2u) << "the good lines around it stay";
    }
}

TEST(runner, storesSettingsAndRepliesWordForWord) {
    headless::Run run(headless::Options{});
    // The script goes in before boot, and no frame is stepped afterwards, so lines for frame 0
    // must have taken effect by the time boot returns.
    EXPECT_TRUE(run.addScript("@0 set float f 1.5\n"
                              "@0 set string s hello\n"
                              "@0 set string spaced two  words\n"
                              "@0 set int i 7\n"
                              "@0 reply-error /web2.php 2 timed out\n")
                    .empty());
    run.boot();
    EXPECT_EQ(run.settings().getFloat("f"), 1.5f);
    EXPECT_EQ(run.settings().getString("s"), "hello");
    EXPECT_EQ(run.settings().getString("spaced"), "two  words");
    EXPECT_EQ(run.settings().getInt("i"), 7);
    // The script names only the path, and it still matches a request for a full address.
    auto pending = run.http().get("http://ranking.test/web2.php");
    // Three polls are enough for a reply scripted with a 2 to arrive.
    for (int k = 0; k < 3; ++k) run.http().poll();
    // Stops the test here if no answer came, since the reply is read next.
    ASSERT_TRUE(pending->done);
    EXPECT_EQ(pending->reply.error, "timed out");
    EXPECT_TRUE(run.problems().empty());
}

TEST(runner, hasAHandlerForEveryCommand) {
    headless::Run run(headless::Options{});
    run.boot();
    for (const auto& command : headless::scriptCommands()) {
        headless::ScriptLine l;
        l.frame = 1;
        l.command = command.name;
        // Arguments are made up from the declared kinds: "x" for a word or text, "1" for a number.
        // Trailing Words may be empty, so they are left out and call gets just two arguments.
        for (headless::ArgKind k : command.args)
            if (k != headless::ArgKind::Words)
                l.args.push_back(k == headless::ArgKind::Word || k == headless::ArgKind::Text ? "x" : "1");
        // Goes past the parser, which would refuse some of these lines, such as a set with the
        // type "x".
        run.addLine(l);
    }
    // The lines are due at frame 1, so stepping to 3 makes sure they have run.
    run.stepTo(3);
    // Other problems are expected, as the made-up names need not exist in the scene. Only an
    // unknown command means that a handler is missing.
    for (const auto& p : run.problems()) EXPECT_EQ(p.find("unknown command"), std::string::npos) << p;
}

}  // namespace
