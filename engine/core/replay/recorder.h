#pragma once
// Records the engine's inputs from the build of an armed scene on: what a replay needs to play the same
// frames again, with the state reached at checkpoints. Does not compress; the upload does that through
// the compressor service.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/replay/recording.h"

namespace engine {

class Random;
class Registry;
class Input;

class Recorder {
public:
    // The raw recording is dropped past this size: a session left running for hours.
    static constexpr size_t kMaxBytes = 512 * 1024;
    // A checkpoint every this many frames, besides the first frame, each new scene and screen change.
    static constexpr long long kCheckpointFrames = 600;

    // Starts recording when the next scene is built, before its creation hooks draw anything.
    void armForNextScene() {
        armed_ = true;
        recording_ = false;
    }
    // The platform's clock unit: every time step it hands the engine is a whole number of these.
    void setTicksPerSecond(uint32_t rate) { rate_ = rate == 0 ? 1 : rate; }
    uint32_t ticksPerSecond() const { return rate_; }
    // What the recordings name: the content they are played with (asked once, at the first recording,
    // since it reads every scene file), and the program (for logs).
    void setContent(std::function<std::string()> identity) { contentSource_ = std::move(identity); }
    void setBuild(std::string name) { build_ = std::move(name); }
    bool armed() const { return armed_; }
    // Takes what the round starts from besides its own scene: generator, class-wide values, pointer.
    void begin(const Random& random, ScreenSize screen, const Registry& registry, const Input& input);
    // `before` is the engine's state before this frame runs; `sceneStart`: the first frame of a scene.
    void frame(double dt, const std::vector<PointerEvent>& events, bool back, ScreenSize screen, bool sceneStart,
               const StateDigest& before);
    void stop() { recording_ = armed_ = false; }

    // The settings store tells what the round reads: a stored value read before the round wrote it is
    // part of what the round starts from.
    void settingRead(const std::string& key, const std::optional<SettingValue>& value);
    void settingWritten(const std::string& key);
    // The ranking server's ticket the round took at its start: it goes into the header.
    void ticketTaken(const std::string& text) {
        if (recording_) writer_.header().ticket = text;
    }

    bool recording() const { return recording_; }
    // The whole recording so far; empty when none is running.
    std::string bytes() const { return recording_ ? writer_.bytes(&before_) : std::string(); }
    // Why the last recording stopped on its own (a time step that is not whole ticks, too long).
    const std::string& error() const { return error_; }

private:
    void fail(std::string why);
    bool seen(const std::string& key);
    RecordingWriter writer_;
    uint32_t rate_ = 1000;
    std::function<std::string()> contentSource_;
    std::string content_, build_;
    StateDigest before_;
    long long frames_ = 0;
    ScreenSize screen_;
    std::vector<std::string> settingsSeen_;
    bool armed_ = false;
    bool recording_ = false;
    std::string error_;
};

}  // namespace engine
