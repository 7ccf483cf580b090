/*
 * Turns an upload's text back into raw bytes and replays them, checking the text's size before
 * decoding and capping the unpacked size. The first stage that fails returns an Outcome with just
 * its error set.
 */
#include "round_replay.h"
#include "unpack.h"

namespace replay {
namespace {
Outcome refusedField(const char* why) {
    Outcome o;
    o.error = why;
    return o;
}
}  // namespace

Outcome Replayer::playField(std::string_view field, const Limits& limits) {
    if (field.size() > limits.maxField) return refusedField("recording too large");
    auto packed = fromBase64url(field);
    if (!packed) return refusedField("recording is not base64url");
    auto raw = inflateCapped(*packed, limits.maxRaw);
    if (!raw) return refusedField("recording does not unpack within its cap");
    return playRaw(*raw, limits);
}

}  // namespace replay
