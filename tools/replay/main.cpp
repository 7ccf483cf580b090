// frog_replay: plays a recorded round again and prints what it scored, as one JSON line; when the replay
// parts from the recording, where it did and what differs there.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "replay/round_replay.h"
#include "replay/unpack.h"

namespace {

// Sixteen digits with leading zeros, so 255 becomes 00000000000000ff. Hashes go out as text
// because many JSON readers hold numbers as doubles, which are exact only up to 2^53.
std::string hex(uint64_t v) {
    char out[24];
    std::snprintf(out, sizeof out, "%016" PRIx64, v);
    return out;
}

// The parts of two states that differ, with the replayed objects of the groups that do.
nlohmann::json differences(const replay::Divergence& d) {
    nlohmann::json out = {{"frame", d.frame}, {"scene", d.scene}};
    const auto &a = d.recorded, &b = d.replayed;
    nlohmann::json differs = nlohmann::json::array();
    if (a.objects != b.objects)
        differs.push_back("object count: recorded " + std::to_string(a.objects) + ", replayed " +
                          std::to_string(b.objects));
    // Differing group numbers are gathered into one entry, such as "objects in groups 1, 4",
    // instead of one entry each.
    std::string groups;
    for (size_t g = 0; g < a.groups.size(); ++g)
        if (a.groups[g] != b.groups[g]) groups += (groups.empty() ? "" : ", ") + std::to_string(g);
    if (!groups.empty()) differs.push_back("objects in groups " + groups);
    // Runs to the larger count, so a value that only one side counts is compared as well; an index
    // past the known names is shown as "#" and its number.
    for (uint32_t k = 0; k < std::max(a.valueCount, b.valueCount); ++k)
        if (a.values[k] != b.values[k])
            differs.push_back(
                "class value " + (k < d.classValueNames.size() ? d.classValueNames[k] : "#" + std::to_string(k)) +
                ": recorded " + std::to_string(a.values[k]) + ", replayed " + std::to_string(b.values[k]));
    if (a.generator != b.generator) differs.push_back("random generator state");
    out["differs"] = differs;
    out["replayedObjects"] = d.objects;
    out["recordedHash"] = hex(a.hash);
    out["replayedHash"] = hex(b.hash);
    return out;
}

}  // namespace

// Exit codes: 0 for a replay without error or divergence, 1 for a file that cannot be opened, 2
// for a missing file argument, 3 for an error or a divergence.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(
            "usage: frog_replay FILE [--field] [--content DIR]\n"
            "  FILE     a raw recording (frog_headless --record), or with --field the upload's dataReplay text\n"
            "  prints score, landings, frames and state hash; when the replay parts from the recording, the\n"
            "  first frame where it does and what differs there (exit 3)\n",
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
    // Text files often end in a line break, which is no base64url digit and would get the field
    // refused. A raw recording keeps its last bytes, since 0x0A may be data there.
    std::string bytes = ss.str();
    while (field && !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
    replay::Replayer r(content);
    replay::Outcome o = field ? r.playField(bytes) : r.playRaw(bytes);
    nlohmann::json out;
    // A failed replay shows its error in place of the score and counts; the divergence and the
    // content names below do not depend on this choice.
    if (!o.error.empty()) {
        out["error"] = o.error;
    } else {
        out = {{"score", o.score},
               {"landings", o.landings},
               {"uploadOffered", o.uploadOffered},
               {"frames", o.frames},
               {"stateHash", hex(o.stateHash)},
               {"taps",
                {{"jumps", o.taps.jumps},
                 {"medianMs", o.taps.medianMs},
                 {"spreadMs", o.taps.spreadMs},
                 {"fastRun", o.taps.fastRun}}}};
        if (!o.ticket.empty()) out["ticket"] = {{"text", o.ticket}, {"playedAfter", o.afterTicket}};
    }
    if (o.divergence) out["diverged"] = differences(*o.divergence);
    // The content the recording names beside the one played, so a mismatch of builds shows.
    std::string raw = bytes;
    // namedIn takes raw bytes, so an uploaded field is unpacked here a second time; if either
    // stage fails, raw is left empty.
    if (field) {
        auto packed = replay::fromBase64url(bytes);
        auto unpacked = packed ? replay::inflateCapped(*packed, replay::Limits{}.maxRaw) : std::nullopt;
        raw = unpacked.value_or("");
    }
    replay::Named named = replay::namedIn(raw);
    if (named.error.empty()) {
        out["version"] = named.version;
        if (!named.content.empty()) out["content"] = named.content;
        if (!named.build.empty()) out["build"] = named.build;
    }
    out["playedWith"] = r.content();
    // Indent -1 keeps the JSON on one line. The replace handler writes U+FFFD for bytes that are
    // not valid UTF-8, where the default handler would throw and the report would be lost.
    std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    // Parting from the recorded states is worth a look even where the outcome is the same.
    return o.error.empty() && !o.divergence ? 0 : 3;
}
