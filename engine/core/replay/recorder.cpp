/*
 * Collects a round's inputs into a RecordingWriter. begin() copies the starting state into a
 * header, frame() then appends one step at a time, and the settings calls act on the same
 * recording, adding to its header while frames are already being written. fail() ends the
 * recording and leaves the reason in error_; after that, frames and settings are ignored until
 * begin() runs again.
 */
#include "engine/core/replay/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

#include "engine/core/behaviour/registry.h"
#include "engine/core/input.h"
#include "engine/core/random.h"

namespace engine {

void Recorder::begin(const Random& random, ScreenSize screen, const Registry& registry, const Input& input) {
    RecordingHeader h;
    random.state(h.state);
    h.ticksPerSecond = rate_;
    h.screen = screen;
    if (content_.empty() && contentSource_) content_ = contentSource_();
    h.content = content_;
    h.build = build_;
    for (const auto& [name, value] : registry.classValues()) {
        RecordedValue v;
        v.name = name;
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                if constexpr (std::is_same_v<T, float>) {
                    uint32_t u;
                    std::memcpy(&u, p, 4);
                    v.kind = RecordedValue::Kind::Float, v.value = u;
                } else if constexpr (std::is_same_v<T, bool>) {
                    v.kind = RecordedValue::Kind::Bool, v.value = *p ? 1 : 0;
                } else {
                    v.kind = RecordedValue::Kind::Int, v.value = *p;
                }
            },
            value.ptr);
        h.classValues.push_back(std::move(v));
    }
    h.pointer = {input.pointerKnown(), input.pointerHeld(), input.pointerPosition()};
    writer_.begin(h);
    settingsSeen_.clear();
    frames_ = 0;
    screen_ = screen;
    armed_ = false;
    recording_ = true;
    error_.clear();
}

void Recorder::fail(std::string why) {
    recording_ = false;
    error_ = std::move(why);
}

void Recorder::frame(double dt, const std::vector<PointerEvent>& events, bool back, ScreenSize screen, bool sceneStart,
                     const StateDigest& before) {
    if (!recording_) return;
    // The replay steps by ticks / rate, so only a step that is exactly that can be played again.
    double rate = rate_;
    // At rate 1000 a dt of 0.016 gives 16 ticks, and 16 / 1000 is dt again; 0.0165 rounds to a
    // count that no longer divides back to dt, so recording stops. The negated range test also
    // turns away NaN.
    double ticks = std::nearbyint(dt * rate);
    if (!(ticks >= 0 && ticks <= 1e6) || ticks / rate != dt) return fail("time step is not whole ticks");
    bool turned = screen.width != screen_.width || screen.height != screen_.height;
    bool due = frames_ % kCheckpointFrames == 0 || sceneStart || turned;
    writer_.frame(static_cast<uint32_t>(ticks), events, back, screen, due ? &before : nullptr);
    ++frames_;
    screen_ = screen;
    // bytes() passes this on as the check that goes in front of the last frame.
    before_ = before;
    if (writer_.size() > kMaxBytes) fail("recording too long");
}

bool Recorder::seen(const std::string& key) {
    if (std::find(settingsSeen_.begin(), settingsSeen_.end(), key) != settingsSeen_.end()) return true;
    settingsSeen_.push_back(key);
    return false;
}

void Recorder::settingRead(const std::string& key, const std::optional<SettingValue>& value) {
    // seen() runs before the value is tested, so a first read that finds nothing still marks the
    // key, and a value stored later in the round is not taken for a starting one.
    if (!recording_ || seen(key) || !value) return;
    writer_.header().settings.emplace_back(key, *value);
}

void Recorder::settingWritten(const std::string& key) {
    if (recording_) seen(key);
}

}  // namespace engine
