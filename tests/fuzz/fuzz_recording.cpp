// Recordings as an upload could carry them: random bytes read for the content they name, as a raw
// recording played through the real scenes within small caps, and as the upload's packed field.
#include <cstddef>
#include <cstdint>
#include <string>

#include "replay/round_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static replay::Replayer replayer(FROG_CONTENT_DIR);
    replay::Limits limits;
    limits.maxFrames = 3000;
    limits.maxEvents = 500;
    limits.maxSeconds = 1;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)replay::namedIn(bytes);
    replay::Outcome raw = replayer.playRaw(bytes, limits);
    if (raw.frames > limits.maxFrames) __builtin_trap();
    (void)replayer.playField(bytes, limits);
    return 0;
}
