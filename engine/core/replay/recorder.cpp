/*
 * Feeds a recording writer from a scene's start: armForNextScene stores the start values, begin
 * writes the header and frame appends. After a failure, frames are ignored until the next begin,
 * which also clears the error.
 */
#include "engine/core/replay/recorder.h"

#include <cmath>

#include "engine/core/random.h"

namespace engine {

void Recorder::armForNextScene(RecordingStart start) {
    start_ = std::move(start);
    armed_ = true;
    recording_ = false;
}

void Recorder::begin(const Random& random, ScreenSize screen) {
    RecordingHeader h;
    random.state(h.state);
    h.ticksPerSecond = rate_;
    h.screen = screen;
    h.values = start_.values;
    writer_.begin(h);
    armed_ = false;
    recording_ = true;
    error_.clear();
}

void Recorder::fail(std::string why) {
    recording_ = false;
    error_ = std::move(why);
}

void Recorder::frame(double dt, const std::vector<PointerEvent>& events, bool back, ScreenSize screen,
                     uint64_t stateBefore) {
    if (!recording_) return;
    // The replay steps by ticks / rate, so only a step that is exactly that can be played again.
    double rate = rate_;
    // At 1000 ticks a second a step of 16 / 1000.0 divides back to the same double, while 0.0163
    // rounds to 16 ticks and is refused.
    double ticks = std::nearbyint(dt * rate);
    if (!(ticks >= 0 && ticks <= 1e6) || ticks / rate != dt) return fail("time step is not whole ticks");
    writer_.frame(static_cast<uint32_t>(ticks), events, back, screen);
    stateBefore_ = stateBefore;
    if (writer_.size() > kMaxBytes) fail("recording too long");
}

}  // namespace engine
