#pragma once
// Records the engine's inputs from the build of an armed scene on: what a replay needs to play the same
// frames again. Does not compress; the upload does that through the compressor service.
#include <string>
#include <vector>

#include "engine/core/replay/recording.h"

namespace engine {

class Random;

class Recorder {
public:
    // The raw recording is dropped past this size: a session left running for hours.
    static constexpr size_t kMaxBytes = 512 * 1024;

    // Starts recording when the next scene is built, before its creation hooks draw anything.
    void armForNextScene(RecordingStart start);
    // The platform's clock unit: every time step it hands the engine is a whole number of these.
    void setTicksPerSecond(uint32_t rate) { rate_ = rate == 0 ? 1 : rate; }
    uint32_t ticksPerSecond() const { return rate_; }
    bool armed() const { return armed_; }
    void begin(const Random& random, ScreenSize screen);
    // `stateBefore` is the engine's state hash before this frame runs.
    void frame(double dt, const std::vector<PointerEvent>& events, bool back, ScreenSize screen, uint64_t stateBefore);
    void stop() { recording_ = armed_ = false; }

    bool recording() const { return recording_; }
    // The whole recording so far; empty when none is running.
    std::string bytes() const { return recording_ ? writer_.bytes(stateBefore_) : std::string(); }
    // Why the last recording stopped on its own (a time step that is not whole ticks, too long).
    const std::string& error() const { return error_; }

private:
    void fail(std::string why);
    RecordingStart start_;
    RecordingWriter writer_;
    uint32_t rate_ = 1000;
    uint64_t stateBefore_ = 0;
    bool armed_ = false;
    bool recording_ = false;
    std::string error_;
};

}  // namespace engine
