/*
 * Stores a sound as a WAV file, putting every header number and sample out byte by byte, lowest
 * first, so the result doesn't depend on the machine's byte order.
 */
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace sfx {

namespace {
void put32(std::ofstream& f, uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(char((v >> (8 * i)) & 255));
}
void put16(std::ofstream& f, uint16_t v) {
    f.put(char(v & 255));
    f.put(char(v >> 8));
}
}  // namespace

bool writeWav(const Sound& s, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    uint32_t bytes = uint32_t(s.samples.size() * 2);
    f.write("RIFF", 4);
    // This size leaves out the first 8 bytes: 100 samples make 200 data bytes, so 236 is written.
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, uint32_t(s.rate));
    put32(f, uint32_t(s.rate * 2));
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    // Clamping first keeps loud samples from wrapping around to the opposite sign.
    for (float v : s.samples) put16(f, uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    return bool(f);
}

}  // namespace sfx
