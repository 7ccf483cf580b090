// frog_headless: runs the game without a window; see the README for options and script lines.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/core/format/number_format.h"
#include "tools/headless_runner/runner.h"

namespace {

void usage() {
    std::puts(
        "usage: frog_headless [--headless] [--seed N] [--fps N] [--scene N] [--size WxH] [--frames N]\n"
        "                     [--script FILE] [--dump FILE] [--step] [--content DIR]\n"
        "  --seed N      random seed (default 1)\n"
        "  --fps N       frames per second of the fixed step (default 60)\n"
        "  --scene N     start scene: 0 title, 1 round (default 0)\n"
        "  --size WxH    screen size in pixels (default 1080x1920)\n"
        "  --frames N    frames to run (default: up to the last script line)\n"
        "  --script FILE script lines \"@FRAME command args\"\n"
        "  --dump FILE   writes each dump asked for as one JSON line (default: standard output)\n"
        "  --step        reads script lines from standard input; \"run N\" runs to frame N and prints a dump\n"
        "  --content DIR scene content folder\n"
        "  --record FILE records the start scene's round and writes it (raw) to FILE at the end");
}

// Leaves out untouched when the file cannot be opened.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

// Reads the options, sets up the dump output and the script, then boots and runs. It returns 2 for
// bad options and 1 for a file that can't be read or written. Problems met by script lines are
// only printed and leave the result at 0.
int main(int argc, char** argv) {
    headless::Options options;
    // -1 means that no count was given, which lets --frames 0 ask for the boot alone.
    long long frames = -1;
    std::string scriptPath, dumpPath, recordPath;
    bool step = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument and moves i past it. At the end of the list it gives an
        // empty string, and value_or then supplies the fallback for numbers that can't be read.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--headless") continue;
        else if (a == "--seed") options.seed = static_cast<uint64_t>(engine::parseInteger(next()).value_or(1));
        else if (a == "--fps") options.fps = engine::parseDecimal(next()).value_or(60);
        else if (a == "--scene") options.scene = static_cast<int>(engine::parseInteger(next()).value_or(0));
        else if (a == "--frames") frames = engine::parseInteger(next()).value_or(0);
        else if (a == "--script") scriptPath = next();
        else if (a == "--dump") dumpPath = next();
        else if (a == "--step") step = true;
        else if (a == "--content") options.contentDir = next();
        else if (a == "--record") {
            recordPath = next();
            options.record = true;
        } else if (a == "--size") {
            std::string s = next();
            // For 720x1280 the x is at index 3, which gives 720 and 1280. Without an x the whole
            // text is the width and the height becomes 1920.
            auto x = s.find('x');
            options.screen.width = static_cast<int>(engine::parseInteger(s.substr(0, x)).value_or(1080));
            options.screen.height = static_cast<int>(
                engine::parseInteger(x == std::string::npos ? "" : s.substr(x + 1)).value_or(1920));
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    // This has to come before the Run is built, because a step lasts 1 / fps seconds.
    if (options.fps <= 0 || options.screen.width <= 0 || options.screen.height <= 0) {
        std::fprintf(stderr, "fps and size must be positive\n");
        return 2;
    }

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
    run.onDump([&](const nlohmann::json& d) { out << d.dump() << '\n'; });

    long long lastLine = 0;
    if (!scriptPath.empty()) {
        std::string text;
        if (!readFile(scriptPath, text)) {
            std::fprintf(stderr, "cannot read %s\n", scriptPath.c_str());
            return 1;
        }
        // The script is added before boot, since boot already applies the lines for frame 0.
        // Faulty lines are reported and the others still run.
        for (const auto& e : run.addScript(text)) std::fprintf(stderr, "%s\n", e.c_str());
        std::vector<std::string> ignored;
        // The second parse only looks for the last frame; its errors were printed above. One frame
        // is added so that a tap on the last line still gets its release: a tap at frame 10 makes
        // the run end at 11.
        for (const auto& l : headless::parseScript(text, ignored)) lastLine = std::max(lastLine, l.frame + 1);
    }
    run.boot();
    if (step) {
        for (std::string line; std::getline(std::cin, line);) {
            if (line.rfind("run ", 0) == 0) {
                run.stepTo(engine::parseInteger(line.substr(4)).value_or(0));
                // The inner dump builds the JSON and the outer one turns it into text. It goes to
                // standard output even when --dump names a file, and endl flushes it so that a
                // program waiting on the other end gets it at once.
                std::cout << run.dump().dump() << std::endl;
            } else if (!line.empty()) {
                headless::ScriptLine l;
                std::string error;
                // Typed lines carry the line number 0. When parsing fails without an error text,
                // the line is passed over silently.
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
        // Checked after writing, so it catches both a file that didn't open and a failed write.
        if (!rec) {
            std::fprintf(stderr, "cannot write %s\n", recordPath.c_str());
            return 1;
        }
    }
    return 0;
}
