// frog_replay: plays a recorded round again and prints what it scored, as one JSON line.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "round_replay.h"

// Exit codes: 2 for missing arguments, 1 for a file that cannot be opened, 3 when the replay
// reports an error, 0 for a result. Code 3 still prints a JSON object on standard output.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(
            "usage: frog_replay FILE [--field] [--content DIR]\n"
            "  FILE     a raw recording (frog_headless --record), or with --field the upload's dataReplay text\n",
            stderr);
        return 2;
    }
    std::string content = FROG_CONTENT_DIR;
    bool field = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--field") field = true;
        else if (a == "--content" && i + 1 < argc) content = argv[++i];
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // Only field text loses trailing line breaks; in a raw recording those byte values can be
    // data.
    std::string bytes = ss.str();
    while (field && !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
    replay::Replayer r(content);
    replay::Outcome o = field ? r.playField(bytes) : r.playRaw(bytes);
    if (!o.error.empty()) {
        std::printf("{\"error\":\"%s\"}\n", o.error.c_str());
        return 3;
    }
    // The hash is a string of 16 hex digits, since JSON readers that use doubles lose digits of
    // large integers. 255 prints as 00000000000000ff.
    std::printf("{\"score\":%d,\"landings\":%lld,\"uploadOffered\":%s,\"frames\":%lld,\"stateHash\":\"%016" PRIx64
                "\"}\n",
                o.score, o.landings, o.uploadOffered ? "true" : "false", o.frames, o.stateHash);
    return 0;
}
