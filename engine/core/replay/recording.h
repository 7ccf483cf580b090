#pragma once
// A round's inputs as the engine used them: the generator's state when the round's scene was built, every
// frame's time step (in whole ticks), pointer events, back key and screen changes. Raw bytes here; they are
// compressed for the upload. Does not hold anything the engine computes from these.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/scene/camera_math.h"

namespace engine {

// What a recording starts from besides the engine's own state: named values the game sets before the scene
// (a setting, a class-wide value); the replay decides which it accepts.
struct RecordingStart {
    std::vector<std::pair<std::string, int32_t>> values;
};

struct RecordingHeader {
    uint64_t state[2]{};
    uint32_t ticksPerSecond = 0;
    ScreenSize screen;
    std::vector<std::pair<std::string, int32_t>> values;
};

// One frame of a recording: its time step in ticks and the input queued before it.
struct RecordedFrame {
    uint32_t ticks = 0;
    std::vector<PointerEvent> events;
    bool back = false;
    std::optional<ScreenSize> screen;
    // The state hash the engine had before this frame was stepped, when the recording kept it.
    std::optional<uint64_t> check;
};

// Appends frames to the raw byte form as they are played.
class RecordingWriter {
public:
    void begin(const RecordingHeader& header);
    void frame(uint32_t ticks, const std::vector<PointerEvent>& events, bool back, ScreenSize screen);
    // The bytes so far, closed so that they read as a whole recording; `check` is the state hash from
    // before the last frame, so a replay can tell it reached the same state.
    std::string bytes(std::optional<uint64_t> check = std::nullopt) const;
    size_t size() const { return buf_.size(); }

private:
    void flushRun();
    std::string buf_;
    uint32_t ticks_ = 0;
    uint32_t run_ = 0;
    ScreenSize screen_;
    int32_t lastX_ = 0, lastY_ = 0;
};

// Reads raw bytes back, frame by frame. Every count is bounded by the caller's limits and every read is
// checked, so hostile bytes end the reading with a reason instead of a crash.
class RecordingReader {
public:
    struct Limits {
        long long maxFrames = 0;
        long long maxEvents = 0;
        uint32_t maxTicksPerFrame = 0;  // together with the rate: the longest step allowed
    };
    // Reads the header and checks the whole body against the limits before any frame is played.
    bool open(std::string_view raw, const Limits& limits);
    const RecordingHeader& header() const { return header_; }
    long long frameCount() const { return frames_; }
    // The next frame; false at the end.
    bool next(RecordedFrame& out);
    const std::string& error() const { return error_; }

private:
    bool walk(bool keep, RecordedFrame* out);
    std::string_view raw_;
    size_t bodyAt_ = 0, at_ = 0;
    RecordingHeader header_;
    Limits limits_;
    long long frames_ = 0;
    uint32_t ticks_ = 0, runLeft_ = 0;
    std::optional<uint64_t> check_;
    int32_t lastX_ = 0, lastY_ = 0;
    std::string error_;
};

}  // namespace engine
