#pragma once
// Writes a sound as a 16-bit PCM mono WAV file.
#include <string>

#include "synth.h"

namespace sfx {

bool writeWav(const Sound& s, const std::string& path);

}  // namespace sfx
