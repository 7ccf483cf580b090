/*
 * Decodes an uploaded text field into raw recording bytes and hands them to playRaw; if unpacking
 * fails, the Outcome carries just the error and nothing is played.
 */
#include "replay/round_replay.h"
#include "replay/unpack.h"

namespace replay {

Unpacked unpackField(std::string_view field, const Limits& limits) {
    // Tested on the encoded text, before any work goes into decoding it.
    if (field.size() > limits.maxField) return {{}, "recording too large"};
    auto packed = fromBase64url(field);
    if (!packed) return {{}, "recording is not base64url"};
    auto raw = inflateCapped(*packed, limits.maxRaw);
    if (!raw) return {{}, "recording does not unpack within its cap"};
    return {std::move(*raw), {}};
}

Outcome Replayer::playField(std::string_view field, const Limits& limits) {
    Unpacked u = unpackField(field, limits);
    if (!u.error.empty()) {
        Outcome o;
        o.error = std::move(u.error);
        return o;
    }
    return playRaw(u.raw, limits);
}

}  // namespace replay
