#pragma once
// Plays a recorded round again through the game's own engine and scenes and says what it scored.
// One Replayer per thread: the game's class-wide values are per thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/behaviour/registry.h"
#include "engine/core/content/scene_loader.h"

namespace replay {

struct Limits {
    size_t maxField = 24 * 1024;   // base64url text of the upload
    size_t maxRaw = 256 * 1024;    // once unpacked
    long long maxFrames = 200000;  // about 55 minutes at 60 fps
    long long maxEvents = 50000;
    double longestStep = 0.1;  // the game never steps further at once
    double maxSeconds = 3.0;   // wall clock for one replay
};

struct Outcome {
    std::string error;       // empty: played to its last frame within the limits
    int32_t score = 0;       // the last score as stored ("nowScore")
    long long landings = 0;  // the landings the upload reports
    bool uploadOffered = false;
    uint64_t stateHash = 0;
    long long frames = 0;
    uint64_t seed[2]{};  // the generator state the round was built with
};

class Replayer {
public:
    explicit Replayer(std::string contentDir);
    ~Replayer();
    Outcome playField(std::string_view base64url, const Limits& limits = {});
    Outcome playRaw(std::string_view raw, const Limits& limits = {});

private:
    engine::Registry registry_;
    std::unique_ptr<engine::SceneLoader> loader_;
};

}  // namespace replay
