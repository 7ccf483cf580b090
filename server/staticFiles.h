#pragma once
// Serves the web build from a folder: content types the browser needs
// (application/wasm included) and .br or .gz copies when the client takes them.
// Does not list folders, and serves only regular files whose real path lies
// inside the folder's real path.

#include <string>
#include <string_view>

namespace frogrank {

struct StaticFile {
    int status = 404;  // 200, 304 (the client's copy is current) or 404
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::string contentEncoding;  // "br", "gzip" or empty
    bool varies = false;          // a compressed copy exists: caches must key on Accept-Encoding
    std::string etag;             // set with 200 and 304
    std::string lastModified;     // HTTP date
    std::string cacheControl;
};

// What the request says about encodings and the copy the client holds.
struct StaticQuery {
    std::string_view acceptEncoding = {};
    std::string_view ifNoneMatch = {};
    std::string_view ifModifiedSince = {};
};

std::string contentTypeFor(std::string_view path);

// True for names that carry a content hash ("game.3f9a1c2b.wasm": a "." and
// at least 8 lower-case hex digits right before the extension). Such a file
// never changes under its name, so browsers may keep it for a year.
bool hasContentHash(std::string_view name);

// `urlPath` is the decoded request path, starting with "/".
StaticFile loadStatic(const std::string& root, std::string_view urlPath, const StaticQuery& query);

}  // namespace frogrank
