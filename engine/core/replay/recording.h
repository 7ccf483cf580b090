#pragma once
// A round's inputs as the engine used them, and what the round started from: the generator's state, the
// class-wide values, the stored settings the round read, the pointer, the screen and the content it was
// played with; then every frame's time step (in whole ticks), pointer events, back key and screen
// changes, with the state reached at checkpoints. Raw bytes here; they are compressed for the upload.
// Does not hold anything the engine computes from these.
//
// Version 2 heads the recording with a list of tagged fields, so later versions can add to it: an odd tag
// must be understood by the reader (it changes the round), an even one may be skipped. Version 1 (named
// start values, one state hash at the end) is still read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/replay/state_digest.h"
#include "engine/core/scene/camera_math.h"
#include "engine/core/services/settings_store.h"

namespace engine {

inline constexpr uint8_t kRecordingVersion = 2;
// The longest round ticket a recording carries.
inline constexpr size_t kMaxTicketBytes = 160;

// A class-wide value as the round started with it.
struct RecordedValue {
    enum class Kind : uint8_t { Int, Float, Bool } kind = Kind::Int;
    std::string name;
    int64_t value = 0;  // floats by their bits
};

struct RecordedPointer {
    bool known = false, held = false;
    Vec2 position;
};

struct RecordingHeader {
    uint8_t version = kRecordingVersion;
    uint64_t state[2]{};
    uint32_t ticksPerSecond = 0;
    ScreenSize screen;
    // Version 1: named start values (a setting, a class-wide value); the replay decides which it accepts.
    std::vector<std::pair<std::string, int32_t>> values;
    // Version 2.
    std::string content;  // names the scene files and rules the round was played with
    std::string build;    // which program made it (for the event log only)
    std::vector<RecordedValue> classValues;
    std::vector<std::pair<std::string, SettingValue>> settings;  // stored values read before being written
    RecordedPointer pointer;
    // The ranking server's ticket the round was dealt at its start, as the server wrote it; empty: none.
    std::string ticket;
};

// One frame of a recording: its time step in ticks and the input queued before it.
struct RecordedFrame {
    uint32_t ticks = 0;
    std::vector<PointerEvent> events;
    bool back = false;
    std::optional<ScreenSize> screen;
    // The state the engine had before this frame was stepped, when the recording kept it: version 1 keeps
    // stateHash() before its last frame, version 2 a digest at every checkpoint.
    std::optional<uint64_t> check;
    std::optional<StateDigest> checkpoint;
};

// Appends frames to the raw byte form as they are played.
class RecordingWriter {
public:
    void begin(const RecordingHeader& header);
    // The settings are known only as the round reads them: they go into the header when it is written.
    RecordingHeader& header() { return header_; }
    void frame(uint32_t ticks, const std::vector<PointerEvent>& events, bool back, ScreenSize screen,
               const StateDigest* checkpoint = nullptr);
    // The bytes so far, closed so that they read as a whole recording; `last` is the state from before the
    // last frame, so a replay can tell it reached the same state.
    std::string bytes(const StateDigest* last = nullptr) const;
    // Version 1 only: the final stateHash().
    std::string bytesV1(std::optional<uint64_t> check = std::nullopt) const;
    size_t size() const { return body_.size(); }

private:
    void flushRun();
    std::string headerBytes() const;
    std::string close(std::string_view check) const;
    RecordingHeader header_;
    std::string body_;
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
    // Reads the header alone: what the round starts from, before any limit is known.
    bool openHeader(std::string_view raw);
    // Reads the header and checks the whole body against the limits before any frame is played.
    bool open(std::string_view raw, const Limits& limits);
    const RecordingHeader& header() const { return header_; }
    long long frameCount() const { return frames_; }
    // The next frame; false at the end.
    bool next(RecordedFrame& out);
    const std::string& error() const { return error_; }

private:
    bool readHeaderV1();
    bool readHeaderV2();
    bool walk(bool keep, RecordedFrame* out);
    std::string_view raw_;
    size_t bodyAt_ = 0, at_ = 0;
    RecordingHeader header_;
    Limits limits_;
    long long frames_ = 0;
    uint32_t ticks_ = 0, runLeft_ = 0;
    std::optional<uint64_t> check_;
    std::optional<StateDigest> checkpoint_;
    int32_t lastX_ = 0, lastY_ = 0;
    std::string error_;
};

}  // namespace engine
