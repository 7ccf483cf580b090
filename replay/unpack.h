#pragma once
// The upload's dataReplay field back to raw recording bytes, within a size cap at every stage.
#include <optional>
#include <string>
#include <string_view>

#include "game/common/round_recording.h"

namespace replay {

struct Limits;

using game::fromBase64url;
// A zlib stream whose unpacked form is at most `cap` bytes; nothing when it is broken or larger.
std::optional<std::string> inflateCapped(std::string_view packed, size_t cap);

// The field's raw recording, or why there is none (one of a few fixed reasons).
struct Unpacked {
    std::string raw;
    std::string error;
};
Unpacked unpackField(std::string_view base64url, const Limits& limits);

}  // namespace replay
