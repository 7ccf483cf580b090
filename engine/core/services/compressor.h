#pragma once
// Packs bytes into the zlib format for an upload. Does not unpack: only the server reads them back.
#include <string>
#include <string_view>

namespace engine {

class Compressor {
public:
    virtual ~Compressor() = default;
    // Empty when packing failed.
    virtual std::string deflate(std::string_view bytes) = 0;
};

}  // namespace engine
