#pragma once
// A recording an attacker sends to keep a replay thread busy: a round left alone for the most frames a replay
// plays, each step the game's own 1/60 s, with a tap every eighth frame. It packs into a few hundred bytes and
// costs a replay thread about a quarter of a second.
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/core/replay/recording.h"
#include "game/common/round_recording.h"

namespace frogtest {

// Raw recording bytes packed as an upload's dataReplay field.
inline std::string fieldOf(const std::string& raw) {
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(),
              9);
    packed.resize(size);
    return game::base64url(packed);
}

inline engine::RecordingHeader someHeader() {
    engine::RecordingHeader header;
    header.state[0] = 0x9e3779b97f4a7c15ull;
    header.state[1] = 0x2545f4914f6cdd1dull;
    header.ticksPerSecond = 60;
    header.screen = {1080, 1920};
    return header;
}

inline std::string longRecordingField(long long frames = 200000) {
    engine::RecordingWriter writer;
    engine::RecordingHeader header = someHeader();
    writer.begin(header);
    for (long long k = 0; k < frames; ++k) {
        std::vector<engine::PointerEvent> taps;
        if (k % 8 == 0)
            taps.push_back({k % 16 ? engine::PointerEvent::Kind::Up : engine::PointerEvent::Kind::Down, {540, 300}});
        writer.frame(1, taps, false, header.screen);
    }
    return fieldOf(writer.bytes());
}

// A short recording that starts from a value the game never sets, named as the sender likes.
inline std::string startValueField(const std::string& name) {
    engine::RecordingWriter writer;
    engine::RecordingHeader header = someHeader();
    header.classValues = {{engine::RecordedValue::Kind::Int, name, 1}};
    writer.begin(header);
    writer.frame(1, {}, false, header.screen);
    return fieldOf(writer.bytes());
}

}  // namespace frogtest
