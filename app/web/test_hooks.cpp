#include "test_hooks.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/replay/state_digest.h"
#include "game/common/round_recording.h"
#include "replay/round_replay.h"

namespace {

// The page's one game and the answer handed back to the page, kept until the next call.
engine::Engine* pageGame = nullptr;
const char* contentDir = "";
std::string answer;

std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// clang-format off
EM_JS(void, frogInstallTestHooks, (), {
    // The round's recording so far (as the upload would carry it) and the state it has reached, read
    // between two frames so that a native replay can be compared with this page.
    Module.frogRecording = function() { return UTF8ToString(_frog_recording()); };
    Module.frogStateHash = function() { return UTF8ToString(_frog_state_hash()); };
    // A raw recording made elsewhere (base64url), played through this page's own build of the game.
    Module.frogReplay = function(raw) {
        var n = lengthBytesUTF8(raw) + 1, p = _malloc(n);
        stringToUTF8(raw, p, n);
        var out = _frog_replay(p);
        _free(p);
        return JSON.parse(UTF8ToString(out));
    };
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* frog_recording() {
    answer = pageGame ? game::recordingField(*pageGame) : "";
    return answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* frog_state_hash() {
    if (!pageGame) {
        answer.clear();
        return answer.c_str();
    }
    // The state as the recording's checkpoints hold it.
    engine::StateDigest digest;
    engine::digestState(*pageGame, digest);
    answer = hex(digest.hash);
    return answer.c_str();
}

// The class-wide values are shared with the page's own game, so the page is not played on after a replay.
extern "C" EMSCRIPTEN_KEEPALIVE const char* frog_replay(const char* rawBase64url) {
    auto raw = game::fromBase64url(rawBase64url ? rawBase64url : "");
    nlohmann::json out = nlohmann::json::object();
    if (!raw) {
        out["error"] = "not base64url";
    } else {
        replay::Replayer replayer(contentDir);
        replay::Outcome o = replayer.playRaw(*raw);
        out = {{"error", o.error},
               {"score", o.score},
               {"landings", o.landings},
               {"frames", o.frames},
               {"stateHash", hex(o.stateHash)}};
    }
    answer = out.dump();
    return answer.c_str();
}

namespace webtest {

void installTestHooks(engine::Engine& engine, const char* dir) {
    pageGame = &engine;
    contentDir = dir;
    frogInstallTestHooks();
}

}  // namespace webtest
