#pragma once
// A long round played through the headless runner with its recording on, lost and uploaded from the
// score panel: the form the game sent, as a server receives it.
#include <map>
#include <string>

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

// Lands `landings` jumps, jumps the wrong way, leaves the bonus offer alone and uploads as "Ann".
inline Upload playAndUpload(uint64_t seed, int landings) {
    Upload u;
    roundtest::Round r(seed, {1080, 1920}, "", true);
    r.to(roundtest::kStartFrame);
    EXPECT_TRUE(r.land(landings));
    r.tap(r.padForNextLeaf() == "pad2" ? "pad1" : "pad2");
    engine::SceneObject* control = r.obj("scoreInput");
    while (control && !control->activeInHierarchy() && r.frame() < 100000) r.step();
    r.step(3);
    r.tap("scoreInput");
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

}  // namespace replaytest
