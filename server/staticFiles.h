#pragma once
// Serves the web build from a folder: content types the browser needs
// (application/wasm included) and .br or .gz copies when the client takes them.
// Does not list folders, and serves only regular files whose real path lies
// inside the folder's real path.

#include <string>
#include <string_view>

namespace frogrank {

struct StaticFile {
    int status = 404;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::string contentEncoding;   // "br", "gzip" or empty
    bool varies = false;           // a compressed copy exists: caches must key on Accept-Encoding
};

std::string contentTypeFor(std::string_view path);

// `urlPath` is the decoded request path, starting with "/".
StaticFile loadStatic(const std::string& root, std::string_view urlPath, std::string_view acceptEncoding);

}  // namespace frogrank
