#pragma once
// What a watch request gets: the raw recording of a stored round in base64url text, and the same gzipped
// for clients that take it (the browser and libcurl unpack it on their own, so the game needs no unpacker).

#include <optional>
#include <string>
#include <string_view>

namespace frogrank {

struct WatchBody {
    std::string plain;
    std::string gzip;  // empty when packing failed: the plain text goes out
};

// Nothing when the stored field does not unpack within the replay's caps.
std::optional<WatchBody> watchBody(std::string_view storedField);

}  // namespace frogrank
