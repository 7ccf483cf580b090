/*
 * Unpacks a stored recording field, writes its raw bytes as base64url text and gzips that same
 * text, so both forms in a WatchBody carry one content. A field that fails to unpack yields no
 * body at all, while a failed compression only leaves the gzip form empty.
 */
#include "watchBody.h"

#include "replay/round_replay.h"
#include "replay/unpack.h"

#include <zlib.h>

namespace frogrank {
namespace {

std::string gzipped(std::string_view text) {
    // Zeroed so that zlib falls back to its own allocator.
    z_stream z{};
    // 15 window bits plus 16: the gzip wrapper.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the worst-case size, so one Z_FINISH call can take all input and end the
    // stream.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

}  // namespace

std::optional<WatchBody> watchBody(std::string_view storedField) {
    replay::Unpacked u = replay::unpackField(storedField, replay::Limits{});
    if (!u.error.empty()) return std::nullopt;
    WatchBody body;
    body.plain = game::base64url(u.raw);
    body.gzip = gzipped(body.plain);
    return body;
}

}  // namespace frogrank
