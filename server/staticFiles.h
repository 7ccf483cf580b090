#pragma once
// Serves the web build from a folder: content types the browser needs
// (application/wasm included) and .br or .gz copies when the client takes them.
// Does not list folders, serve dot-files (".env", ".git/"), or serve anything but
// regular files whose real path lies inside the folder's real path.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace frogrank {

// Files up to this size are read whole into the reply; larger ones are sent in pieces from the open file,
// so a client that asks for a large file and never reads holds a descriptor, not the file's size in memory.
inline constexpr uint64_t wholeFileMax = 64 * 1024;

// True when an Accept-Encoding header lists `coding` without "q=0".
bool accepts(std::string_view acceptEncoding, std::string_view coding);

// A file held open to be sent piece by piece; closed when the last holder lets go, unless handed over.
class FileStream {
public:
    FileStream(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    uint64_t size() const { return size_; }
    // The descriptor, now the caller's to close.
    int release();

private:
    int fd_;
    uint64_t size_;
};

struct StaticFile {
    int status = 404;  // 200, 304 (the client's copy is current) or 404
    std::string body;  // the file when it is small, else empty and `stream` set
    std::shared_ptr<FileStream> stream;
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
