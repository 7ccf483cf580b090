/*
 * Packs bytes in one call at zlib's highest level, returning an empty string on failure.
 */
#include "engine/platform/zlib/zlib_compressor.h"

#include <zlib.h>

namespace engine {

std::string ZlibCompressor::deflate(std::string_view bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), 9) != Z_OK)
        return {};
    // compress2 has replaced the capacity in size with the packed length.
    out.resize(size);
    return out;
}

}  // namespace engine
