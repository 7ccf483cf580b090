#pragma once
// The upload's dataReplay field back to raw recording bytes, within a size cap at every stage.
#include <optional>
#include <string>
#include <string_view>

namespace replay {

// Strict base64url without padding: any other character, or a length no encoder makes, gives nothing.
std::optional<std::string> fromBase64url(std::string_view text);
// A zlib stream whose unpacked form is at most `cap` bytes; nothing when it is broken or larger.
std::optional<std::string> inflateCapped(std::string_view packed, size_t cap);

}  // namespace replay
