/*
 * Undoes the two layers of an uploaded recording, base64url outside and zlib inside, refusing the
 * whole input rather than returning part of it.
 */
#include "unpack.h"

#include <cstdint>

#include <zlib.h>

namespace replay {

std::optional<std::string> fromBase64url(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '-') return 62;
        if (c == '_') return 63;
        return -1;
    };
    // A single digit left over carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int d = digit(c);
        if (d < 0) return std::nullopt;
        // "QQ" is 16 and 16, which gives the byte 65 and four zero bits; "QR" leaves 0001 instead
        // and is refused after the loop.
        acc = (acc << 6) | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    // Leftover bits must be zero, so each byte string has exactly one text.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::optional<std::string> inflateCapped(std::string_view packed, size_t cap) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    // The spare byte lets a stream one byte over the cap finish and be seen as too large; longer
    // ones run out of room before Z_STREAM_END.
    std::string out(cap + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    size_t produced = out.size() - z.avail_out;
    // Input left over after the stream's end is refused too.
    bool whole = rc == Z_STREAM_END && z.avail_in == 0 && produced <= cap;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    out.resize(produced);
    return out;
}

}  // namespace replay
