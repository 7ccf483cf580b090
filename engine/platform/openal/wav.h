#pragma once
// Reads PCM WAV files (8 or 16 bit, mono or stereo, plain or extensible header), as the asset tool writes them.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct WavSound {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<uint8_t> data;  // samples as stored
};

// False (with a reason) for a missing file or anything but plain PCM.
bool readWav(const std::string& path, WavSound& out, std::string& error);

}  // namespace engine
