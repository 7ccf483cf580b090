#pragma once
// stb's deflate, for the browser build (zlib is not among the web compiler's libraries here).
#include "engine/core/services/compressor.h"

namespace engine {

class StbCompressor : public Compressor {
public:
    std::string deflate(std::string_view bytes) override;
};

}  // namespace engine
