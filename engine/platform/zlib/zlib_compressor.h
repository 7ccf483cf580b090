#pragma once
// zlib's own deflate, for the desktop and the headless runner.
#include "engine/core/services/compressor.h"

namespace engine {

class ZlibCompressor : public Compressor {
public:
    std::string deflate(std::string_view bytes) override;
};

}  // namespace engine
