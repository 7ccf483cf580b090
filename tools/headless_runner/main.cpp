// frog_headless: runs the game without a window; see the README for options and script lines.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/core/format/number_format.h"
#include "tools/headless_runner/runner.h"

namespace {

// CLI11 takes an empty string from a check as success and other text as the error to show.
std::string sizeCheck(const std::string& text) { return engine::parseSize(text) ? "" : "wants WxH, as 1080x1920"; }
// Unreadable text counts as 0 and so fails the same test as zero or a negative rate. The runner
// divides by this number to get the step length.
std::string rateCheck(const std::string& text) {
    return engine::parseDecimal(text).value_or(0) > 0 ? "" : "wants a number above 0";
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    headless::Options options;
    // A negative count means the option was not given; 0 is a real request that stops after boot.
    long long frames = -1;
    std::string scriptPath, dumpPath, recordPath, size;
    bool step = false;
    CLI::App cli("Runs the game without a window, frame by frame; the same seed and script give the same dumps.",
                 "frog_headless");
    cli.add_flag("--headless")->description("(always: there is no window)");
    cli.add_option("--seed", options.seed, "random seed (default 1)")->type_name("N");
    cli.add_option("--fps", options.fps, "frames per second of the fixed step (default 60)")
        ->type_name("N")
        ->check(rateCheck);
    cli.add_option("--scene", options.scene, "start scene: 0 title, 1 round (default 0)")->type_name("N");
    cli.add_option("--size", size, "screen size in pixels (default 1080x1920)")->type_name("WxH")->check(sizeCheck);
    cli.add_option("--frames", frames, "frames to run (default: up to the last script line)")->type_name("N");
    cli.add_option("--script", scriptPath, "script lines \"@FRAME command args\"")->type_name("FILE");
    cli.add_option("--dump", dumpPath, "writes each dump asked for as one JSON line (default: standard output)")
        ->type_name("FILE");
    cli.add_flag("--step", step, "reads script lines from standard input; \"run N\" runs to frame N and prints a dump");
    cli.add_option("--content", options.contentDir, "scene content folder")->type_name("DIR");
    cli.add_option("--record", recordPath, "records the start scene's round and writes it (raw) to FILE at the end")
        ->type_name("FILE");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) { return cli.exit(e) == 0 ? 0 : 2; }
    if (auto wh = engine::parseSize(size)) options.screen = {wh->first, wh->second};
    // Must be set before Run is built, because its constructor decides by this flag whether to
    // pass a compressor.
    options.record = !recordPath.empty();

    headless::Run run(options);
    std::ofstream dumpFile;
    if (!dumpPath.empty()) {
        dumpFile.open(dumpPath);
        if (!dumpFile) {
            std::fprintf(stderr, "cannot write %s\n", dumpPath.c_str());
            return 1;
        }
    }
    std::ostream& out = dumpPath.empty() ? std::cout : dumpFile;
    // Set before boot so that dumps asked for at frame 0 reach the output too.
    run.onDump([&](const nlohmann::json& d) { out << d.dump() << '\n'; });

    long long lastLine = 0;
    if (!scriptPath.empty()) {
        std::string text;
        if (!readFile(scriptPath, text)) {
            std::fprintf(stderr, "cannot read %s\n", scriptPath.c_str());
            return 1;
        }
        // Unreadable lines are only reported; the good ones are queued and the run goes on.
        for (const auto& e : run.addScript(text)) std::fprintf(stderr, "%s\n", e.c_str());
        std::vector<std::string> ignored;
        // One frame past the last line leaves room for the release that a tap adds: a tap at frame
        // 10 is released at 11, so the run ends at 11.
        for (const auto& l : headless::parseScript(text, ignored)) lastLine = std::max(lastLine, l.frame + 1);
    }
    run.boot();
    if (step) {
        for (std::string line; std::getline(std::cin, line);) {
            if (line.rfind("run ", 0) == 0) {
                // N is a total, not a number of further frames. A frame already reached, or an
                // unreadable N, steps nothing but still prints a dump.
                run.stepTo(engine::parseInteger(line.substr(4)).value_or(0));
                // This goes to standard output even with --dump, and endl flushes it so that a
                // driving program can read it at once.
                std::cout << run.dump().dump() << std::endl;
            } else if (!line.empty()) {
                headless::ScriptLine l;
                std::string error;
                // Blank lines and comments return false with an empty error, so they get no
                // answer.
                if (headless::parseLine(line, 0, l, error)) run.addLine(l);
                else if (!error.empty()) std::cout << nlohmann::json{{"error", error}}.dump() << std::endl;
            }
        }
    } else {
        run.stepTo(frames >= 0 ? frames : lastLine);
    }
    for (const auto& p : run.problems()) std::fprintf(stderr, "%s\n", p.c_str());
    if (!recordPath.empty()) {
        std::ofstream rec(recordPath, std::ios::binary);
        rec << run.engine().recorder().bytes();
        // Testing after the write also catches a file that could not be opened.
        if (!rec) {
            std::fprintf(stderr, "cannot write %s\n", recordPath.c_str());
            return 1;
        }
    }
    return 0;
}
