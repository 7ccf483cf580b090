#pragma once
// Plays a recorded round again through the game's own engine and scenes and says what it scored, and,
// when it does not pass through the recorded states, the first checkpoint where it parts from them.
// One Replayer per thread: the game's class-wide values are per thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour/registry.h"
#include "engine/core/content/scene_loader.h"
#include "engine/core/engine.h"
#include "engine/core/replay/recording.h"
#include "engine/core/replay/state_digest.h"
#include "replay/tap_timing.h"

namespace replay {

struct Limits {
    size_t maxField = 24 * 1024;   // base64url text of the upload
    size_t maxRaw = 256 * 1024;    // once unpacked
    long long maxFrames = 200000;  // about 55 minutes at 60 fps
    long long maxEvents = 50000;
    double longestStep = 0.1;  // the game never steps further at once
    double maxSeconds = 3.0;   // wall clock for one replay
};

// Where a replay first parts from its recording: the frame (counted from 1), both states there, and
// the replayed objects of the groups that differ, for a person to read.
struct Divergence {
    long long frame = 0;
    int scene = -1;
    engine::StateDigest recorded, replayed;
    std::vector<std::string> classValueNames;  // the names of the digest's values, in order
    std::vector<std::string> objects;          // "name active (x, y, z) text" of each object in a differing group
};

struct Outcome {
    std::string error;       // empty: played to its last frame within the limits
    int32_t score = 0;       // the last score as stored ("nowScore")
    long long landings = 0;  // the landings the upload reports
    bool uploadOffered = false;
    uint64_t stateHash = 0;
    long long frames = 0;
    uint64_t seed[2]{};      // the generator state the round was built with
    std::string ticket;      // the ranking server's round ticket the round was played with; empty: none
    double afterTicket = 0;  // seconds played from the taking of the ticket to the last frame
    TapFigures taps;         // how quickly its jumps followed the moments they became possible
    // Set when the replayed state first parted from a recorded checkpoint; the outcome is judged all the same.
    std::optional<Divergence> divergence;
};

// Puts an engine where the recorded round started (class-wide values, the settings it read, the
// pointer, the generator, the screen), taking only what the game itself can leave there; the round's
// scene is booted next. False, with the reason, for a start the game never has.
bool startFrom(const engine::RecordingHeader& header, engine::Engine& engine, engine::SettingsStore& settings,
               std::string& error);

// Queues a recorded frame's input (screen, pointer events, back key) for the engine's next step.
void queueInput(const engine::RecordedFrame& frame, engine::Engine& engine);

// What a recording names before it is played: read from its header alone.
struct Named {
    std::string error;  // empty: the header reads
    int version = 0;
    std::string content;  // empty for the first recordings, which name none
    std::string build;
    uint64_t seed[2]{};  // the generator state the round was built with
    std::string ticket;  // the round ticket it carries; empty: none
};
Named namedIn(std::string_view raw);

class Replayer {
public:
    explicit Replayer(std::string contentDir);
    ~Replayer();
    Outcome playField(std::string_view base64url, const Limits& limits = {});
    Outcome playRaw(std::string_view raw, const Limits& limits = {});
    // The content this replayer plays with, as recordings name it.
    const std::string& content() const { return content_; }

private:
    engine::Registry registry_;
    std::unique_ptr<engine::SceneLoader> loader_;
    std::string content_;
};

}  // namespace replay
