/*
 * Packs bytes into a zlib stream with stb's compressor at quality 8, returning an empty string
 * when it fails.
 */
#include "engine/platform/web/stb_compressor.h"

#include <cstdlib>

// Declared by stb_image_write only beside its code (stb_deflate.c).
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace engine {

std::string StbCompressor::deflate(std::string_view bytes) {
    int length = 0;
    unsigned char* packed = stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())),
                                               static_cast<int>(bytes.size()), &length, 8);
    if (!packed) return {};
    // Packed data can contain zero bytes, so the copy goes by length, and it must be made before
    // the free.
    std::string out(reinterpret_cast<char*>(packed), static_cast<size_t>(length));
    std::free(packed);
    return out;
}

}  // namespace engine
