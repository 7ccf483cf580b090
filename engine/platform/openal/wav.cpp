/*
 * Loads the whole file into memory, checks the RIFF/WAVE signature and walks the chunks from byte
 * 12. A fmt chunk fills the format fields, and the first data chunk after it supplies the samples
 * and ends the walk. Each failure returns false with a reason, and the result may be partly filled
 * by then.
 */
#include "engine/platform/openal/wav.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace engine {

namespace {
// The top byte is widened to unsigned first, because shifting a byte of 0x80 or more by 24 would
// overflow an int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool readWav(const std::string& path, WavSound& out, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // Opening at the end makes tellg the file size; its -1 on failure becomes 0.
    std::vector<uint8_t> f(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(f.data()), static_cast<std::streamsize>(f.size()));
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0) {
        error = path + " is not a WAV file";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= f.size();) {
        uint32_t size = le32(&f[at + 4]);
        size_t body = at + 8;
        // A chunk claiming more than is left is cut at the file's end: 1000 claimed with 600 left
        // becomes 600.
        if (size > f.size() - body) size = static_cast<uint32_t>(f.size() - body);
        if (std::memcmp(&f[at], "fmt ", 4) == 0 && size >= 16) {
            uint16_t format = le16(&f[body]);
            // The extensible header names its real format in the first bytes of a sub-format id.
            if (format == 0xFFFE && size >= 40) format = le16(&f[body + 24]);
            if (format != 1) {
                error = path + " is not PCM";
                return false;
            }
            out.channels = le16(&f[body + 2]);
            out.rate = static_cast<int>(le32(&f[body + 4]));
            out.bits = le16(&f[body + 14]);
            haveFormat = true;
        } else if (std::memcmp(&f[at], "data", 4) == 0 && haveFormat) {
            out.data.assign(f.begin() + static_cast<long>(body), f.begin() + static_cast<long>(body + size));
            if ((out.bits != 8 && out.bits != 16) || (out.channels != 1 && out.channels != 2) || out.rate <= 0) {
                error = path + ": unsupported sample format";
                return false;
            }
            return true;
        }
        // Chunks start on even offsets, so a body of 5 bytes skips 6.
        at = body + size + (size & 1);
    }
    error = path + " has no sound data";
    return false;
}

}  // namespace engine
