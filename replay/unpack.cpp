/*
 * Inflates a complete zlib stream in one call into a buffer sized from the cap, so the output
 * cannot grow past it.
 */
#include "replay/unpack.h"

#include <cstdint>

#include <zlib.h>

namespace replay {

std::optional<std::string> inflateCapped(std::string_view packed, size_t cap) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    std::string out(cap + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    size_t produced = out.size() - z.avail_out;
    // The spare byte lets a stream of cap + 1 bytes end normally and still be refused here;
    // trailing input is refused too.
    bool whole = rc == Z_STREAM_END && z.avail_in == 0 && produced <= cap;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    out.resize(produced);
    return out;
}

}  // namespace replay
