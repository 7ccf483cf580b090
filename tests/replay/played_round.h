#pragma once
// A long round played through the headless runner with its recording on, lost and uploaded from the
// score panel: the form the game sent, as a server receives it.
#include <fstream>
#include <map>
#include <string>

#include "engine/core/replay/recording.h"
#include "engine/platform/zlib/zlib_compressor.h"
#include "game/common/round_recording.h"
#include "game/score/scoreUpload.h"
#include "replay/unpack.h"
#include "round/round_driver.h"

namespace replaytest {

struct Upload {
    std::map<std::string, std::string> form;  // decoded fields
    std::string nowScore;
};

inline std::string formDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') out += ' ';
        else if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += s[i];
    }
    return out;
}

inline std::map<std::string, std::string> parseForm(const std::string& body) {
    std::map<std::string, std::string> fields;
    size_t at = 0;
    while (at <= body.size()) {
        size_t amp = body.find('&', at);
        std::string pair = body.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) fields[formDecode(pair.substr(0, eq))] = formDecode(pair.substr(eq + 1));
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return fields;
}

// Types "Ann" into the name entry just opened and takes the upload it sends.
inline Upload uploadAsAnn(roundtest::Round& r) {
    Upload u;
    r.run->keyboard().type("Ann");
    r.step();
    r.run->keyboard().done();
    r.step();
    u.nowScore = r.run->settings().getString("nowScore");
    const auto& sent = r.run->http().sent();
    EXPECT_EQ(sent.size(), 1u);
    if (!sent.empty()) u.form = parseForm(sent[0].pending->request.body);
    return u;
}

// How a round is played: with what content, at what steps, with the server's ticket in hand before "START".
struct Play {
    std::string contentDir = FROG_CONTENT_DIR;
    std::string ticket;
    double fps = 60;
};

// Lands `landings` jumps, each as soon as the frog rests (a program reading the game each frame), jumps the
// wrong way, leaves the bonus offer alone and uploads as "Ann".
inline Upload playAndUpload(uint64_t seed, int landings, const Play& how) {
    roundtest::Round r(seed, {1080, 1920}, "", true, how.contentDir, how.fps);
    if (!how.ticket.empty()) r.run->engine().tickets().hand(how.ticket);
    while (!r.rig().start && r.frame() < 100000) r.step();
    EXPECT_TRUE(r.land(landings));
    r.tap(r.padForNextLeaf() == "pad2" ? "pad1" : "pad2");
    engine::SceneObject* control = r.obj("scoreInput");
    while (control && !control->activeInHierarchy() && r.frame() < 100000) r.step();
    r.step(3);
    r.tap("scoreInput");
    return uploadAsAnn(r);
}

inline Upload playAndUpload(uint64_t seed, int landings, const std::string& contentDir = FROG_CONTENT_DIR) {
    return playAndUpload(seed, landings, Play{contentDir, {}, 60});
}

inline std::string rawOf(const Upload& u) {
    auto packed = replay::fromBase64url(u.form.at("dataReplay"));
    auto raw = packed ? replay::inflateCapped(*packed, 1 << 20) : std::nullopt;
    return raw.value_or("");
}

// Reads every frame back and writes them again, letting `edit` change the list (and `start` the header)
// on the way; checkpoints stay on the frames they were taken before.
inline std::string rewritten(const std::string& raw, void (*edit)(std::vector<engine::RecordedFrame>&),
                             void (*start)(engine::RecordingHeader&) = nullptr) {
    engine::RecordingReader reader;
    EXPECT_TRUE(reader.open(raw, {1000000, 1000000, 1000000})) << reader.error();
    std::vector<engine::RecordedFrame> frames;
    std::optional<uint64_t> check;
    for (engine::RecordedFrame f; reader.next(f);) {
        if (f.check) check = f.check;
        frames.push_back(f);
    }
    edit(frames);
    engine::RecordingWriter w;
    engine::RecordingHeader header = reader.header();
    if (start) start(header);
    w.begin(header);
    engine::ScreenSize screen = reader.header().screen;
    for (size_t k = 0; k < frames.size(); ++k) {
        const auto& f = frames[k];
        if (f.screen) screen = *f.screen;
        bool last = k + 1 == frames.size();
        w.frame(f.ticks, f.events, f.back, screen, !last && f.checkpoint ? &*f.checkpoint : nullptr);
    }
    if (reader.header().version == 1) return w.bytesV1(check);
    return w.bytes(!frames.empty() && frames.back().checkpoint ? &*frames.back().checkpoint : nullptr);
}

// Lands `landings` jumps, loses, takes the bonus game on the frog's bubble, catches a few flies and
// uploads from the bonus tally as "Ann".
inline Upload playWithBonusAndUpload(uint64_t seed, int landings) {
    roundtest::Round r(seed, {1080, 1920}, "", true);
    r.to(roundtest::kStartFrame);
    EXPECT_TRUE(r.land(landings));
    r.tap(r.padForNextLeaf() == "pad2" ? "pad1" : "pad2");
    while (!r.get<game::frogEmo>("frogEmo")->btnState && r.frame() < 100000) r.step();
    r.tap("frogEmo");
    while (r.run->engine().sceneIndex() != 0 && r.frame() < 100000) r.step();
    r.step();
    engine::SceneObject* control = nullptr;
    for (int k = 0; !control && k < 3000; ++k) {
        if (k % 8 == 0 && k < 400) r.tap("bonusFrog");
        r.step();
        for (const auto& o : r.run->world().objects())
            if (!o->isTemplate() && o->activeInHierarchy() && o->behaviour<game::scoreUpload>()) control = o.get();
    }
    EXPECT_NE(control, nullptr) << "the bonus tally offers the upload";
    if (!control) return {};
    r.step(3);
    r.tap(control->name());
    return uploadAsAnn(r);
}

// A header field added in front of the others (the list's count is a single byte in these recordings).
inline std::string withField(std::string raw, uint8_t tag, const std::string& payload) {
    raw[4] = static_cast<char>(raw[4] + 1);
    std::string field = std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
    return raw.insert(5, field);
}

// A kept recording: the upload's field as a phone sent it.
inline std::string keptField(const std::string& name) {
    std::ifstream in(std::string(FROG_RECORDINGS_DIR) + "/" + name);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Raw bytes packed as the game packs them for the upload.
inline std::string fieldOf(const std::string& raw) {
    engine::ZlibCompressor zlib;
    return game::base64url(zlib.deflate(raw));
}

// The thirtieth press of the round, one frame later.
inline void moveThirtiethPress(std::vector<engine::RecordedFrame>& frames) {
    int presses = 0;
    for (size_t k = 0; k + 1 < frames.size(); ++k) {
        auto& ev = frames[k].events;
        for (size_t e = 0; e < ev.size(); ++e)
            if (ev[e].kind == engine::PointerEvent::Kind::Down && ++presses == 30) {
                frames[k + 1].events.insert(frames[k + 1].events.begin(), ev[e]);
                ev.erase(ev.begin() + static_cast<long>(e));
                return;
            }
    }
}

}  // namespace replaytest
