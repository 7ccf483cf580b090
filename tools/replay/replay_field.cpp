/*
 * Unpacks the text form of a recording, from base64url through a size-capped inflate, and passes
 * the raw bytes on to playRaw under the same limits.
 */
#include "round_replay.h"
#include "unpack.h"

namespace replay {

Outcome Replayer::playField(std::string_view field, const Limits& limits) {
    if (field.size() > limits.maxField) return Outcome{"recording too large"};
    auto packed = fromBase64url(field);
    if (!packed) return Outcome{"recording is not base64url"};
    auto raw = inflateCapped(*packed, limits.maxRaw);
    if (!raw) return Outcome{"recording does not unpack within its cap"};
    return playRaw(*raw, limits);
}

}  // namespace replay
