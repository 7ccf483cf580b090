/*
 * Turns a request path into a file reply: status, headers, and either the bytes or an open
 * descriptor. The path is first cut into plain segments, then resolved to a real path that must
 * still lie under the root's real path, and only then opened. A packed copy beside the file may
 * take its place, after which the tag, date, size and contents come from that one open descriptor.
 * The client's own copy is checked before anything is read. Small files are read into the body,
 * while larger ones hand their descriptor to a FileStream, which then owns it.
 */
#include "staticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace frogrank {

// Walks the comma-separated items, and the first one naming the coding decides. With "gzip;q=0,
// br", asking for gzip gives false and asking for br gives true.
bool accepts(std::string_view header, std::string_view coding) {
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(',', start);
        if (end == std::string_view::npos) end = header.size();
        std::string_view item = header.substr(start, end - start);
        size_t semi = item.find(';');
        // Without a semicolon `semi` is npos, so substr takes the whole item.
        std::string_view token = item.substr(0, semi);
        while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
        while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
        if (token == coding) {
            if (semi == std::string_view::npos) return true;
            std::string_view params = item.substr(semi + 1);
            size_t q = params.find("q=");
            if (q == std::string_view::npos) return true;
            std::string_view value = params.substr(q + 2);
            // The weight counts as zero when it starts with "0" and holds nothing but zeros, dots
            // and spaces: "0" and "0.000" refuse the coding, while "0.5" has a 5 and accepts it.
            return !(value.starts_with("0") && value.find_first_not_of("0. ") == std::string_view::npos);
        }
        start = end + 1;
    }
    return false;
}

namespace {

// The folder's real path, with no trailing slash.
std::optional<std::string> resolveRoot(const std::string& root) {
    // With a null buffer realpath allocates the result itself, so it must be freed once copied. It
    // returns null when the path does not exist.
    char* real = ::realpath(root.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string path(real);
    std::free(real);
    if (path == "/") return std::nullopt;  // the whole disk is never a web folder
    return path;
}

// The folder-relative path a URL names, or nullopt for anything that is not
// plain segments: empty segments (an absolute path once joined), "." and
// "..", control bytes, backslashes, and "%" left over from a second encoding.
std::optional<std::string> relativePath(std::string_view urlPath) {
    if (urlPath.empty() || urlPath.front() != '/') return std::nullopt;
    std::string_view rest = urlPath.substr(1);
    if (rest.empty()) return "index.html";
    bool folder = rest.back() == '/';
    // Only one trailing slash is taken off. "/a/b/" becomes "a/b/index.html", but "/a//" leaves
    // "a/", whose empty last segment is refused below.
    if (folder) rest.remove_suffix(1);
    std::string out;
    for (size_t start = 0;;) {
        size_t end = std::min(rest.find('/', start), rest.size());
        std::string_view segment = rest.substr(start, end - start);
        // Dot-files are the server's and the build's own (".env", ".git", ".htpasswd"), never the game's.
        if (segment.empty() || segment.front() == '.') return std::nullopt;
        // The unsigned type matters: with a signed char, UTF-8 bytes would be negative and fall
        // under the 0x20 test.
        for (unsigned char c : segment)
            if (c < 0x20 || c == 0x7f || c == '\\' || c == '%') return std::nullopt;
        if (!out.empty()) out += '/';
        out += segment;
        if (end == rest.size()) break;
        start = end + 1;
    }
    if (folder) out += "/index.html";
    return out;
}

// The real path of root/relative when it exists and lies inside the root's
// real path; links are followed, so one that leads outside is refused.
std::optional<std::string> resolveInside(const std::string& realRoot, const std::string& relative) {
    std::string joined = realRoot + "/" + relative;
    char* real = ::realpath(joined.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string path(real);
    std::free(real);
    // The character after the prefix must be a slash, or root "/srv/web" would also admit
    // "/srv/web2/x". The length test comes first so that this index is within the path.
    if (path.size() <= realRoot.size() || !path.starts_with(realRoot) || path[realRoot.size()] != '/')
        return std::nullopt;
    return path;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A regular file held open. Opened without blocking, so a pipe or device
// planted in the folder is refused rather than waited on.
class OpenFile {
public:
    explicit OpenFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)) {
        // The check runs on the descriptor, not the name, so it describes the very file that was
        // opened. On refusal fd_ goes back to -1, which ok() and the destructor rely on.
        if (fd_ >= 0 && (::fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    const struct stat& info() const { return st_; }
    // Hands the descriptor over: the FileStream closes it from here on, and ok() turns false. fd_
    // is cleared only after the stream exists, so a failed allocation still leaves this object to
    // close it.
    std::shared_ptr<FileStream> stream() {
        auto s = std::make_shared<FileStream>(fd_, static_cast<uint64_t>(st_.st_size));
        fd_ = -1;
        return s;
    }

    // Reads exactly the size seen at opening. A read may return fewer bytes than asked, hence the
    // loop; a file that has since shrunk reaches its end early and gives false.
    bool readAll(std::string& out) const {
        out.resize(static_cast<size_t>(st_.st_size));
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::read(fd_, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int fd_;
    struct stat st_ {};
};

// Size and modification time: a new build of the file gets a new tag.
std::string entityTag(const struct stat& st) {
    char text[64];
    auto ns = static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
              static_cast<unsigned long long>(st.st_mtim.tv_nsec);
    // Size and nanoseconds in hex, quotes included, as the header carries them: 255 bytes modified
    // one second after 1970 gives "ff-3b9aca00".
    std::snprintf(text, sizeof text, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_size), ns);
    return text;
}

std::string httpDate(time_t t) {
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    // The names come from fixed tables, so the header stays English whatever the locale. tm_year
    // counts from 1900.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday % 7], tm.tm_mday,
                  months[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"); nullopt for anything else.
std::optional<time_t> parseHttpDate(std::string_view text) {
    // strptime needs a terminated string, which a view does not promise.
    std::string copy(text);
    std::tm tm{};
    const char* end = ::strptime(copy.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    // Stopping anywhere but the end means trailing text, which is refused too.
    if (!end || *end != '\0') return std::nullopt;
    // timegm reads the fields as UTC; mktime would shift them by the server's time zone.
    return ::timegm(&tm);
}

// If-None-Match: "*" or a list of tags, compared weakly (a W/ prefix is ignored).
bool matchesTag(std::string_view header, std::string_view tag) {
    size_t start = 0;
    while (start < header.size()) {
        size_t end = std::min(header.find(',', start), header.size());
        std::string_view item = header.substr(start, end - start);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        // The prefix goes before the comparison, so W/"ff-3b9aca00" matches the tag "ff-3b9aca00".
        // The quotes are part of both sides.
        if (item.starts_with("W/")) item.remove_prefix(2);
        if (item == "*" || item == tag) return true;
        start = end + 1;
    }
    return false;
}

bool clientCopyIsCurrent(const StaticQuery& query, const std::string& tag, time_t modified) {
    // A tag, when sent, decides alone.
    if (!query.ifNoneMatch.empty()) return matchesTag(query.ifNoneMatch, tag);
    if (query.ifModifiedSince.empty()) return false;
    auto since = parseHttpDate(query.ifModifiedSince);
    // Both sides are whole seconds, so equal means current. An unreadable date counts as no
    // condition and the file is sent.
    return since && modified <= *since;
}

// The file a URL names inside the folder, a folder giving its index.html.
std::optional<std::string> findFile(const std::string& realRoot, std::string_view urlPath) {
    auto relative = relativePath(urlPath);
    if (!relative) return std::nullopt;
    auto path = resolveInside(realRoot, *relative);
    // A folder named without its trailing slash lands here. Its index goes through resolveInside
    // again, because index.html may itself be a link leading out of the root.
    if (path && isFolder(*path)) path = resolveInside(realRoot, *relative + "/index.html");
    return path;
}

}  // namespace

std::string contentTypeFor(std::string_view path) {
    struct Type {
        std::string_view ext;
        std::string_view type;
    };
    // The array size must cover every row, so raise it when adding a type.
    static constexpr std::array<Type, 22> types{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".txt", "text/plain; charset=utf-8"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".ogg", "audio/ogg"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
        {".data", "application/octet-stream"},
    }};
    size_t dot = path.rfind('.');
    // A dot followed by a slash belongs to a folder name: "v1.2/readme" has no extension and gets
    // the default type.
    if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
        std::string ext(path.substr(dot));
        // Lower-casing lets "LOGO.PNG" match ".png". tolower is undefined for negative values,
        // hence the cast.
        for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (auto t : types)
            if (t.ext == ext) return std::string(t.type);
    }
    return "application/octet-stream";
}

bool hasContentHash(std::string_view name) {
    name = name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
    size_t ext = name.rfind('.');
    // A leading dot alone is no extension, and ruling out 0 also keeps `ext - 1` below from
    // wrapping around.
    if (ext == std::string_view::npos || ext == 0) return false;
    size_t dot = name.rfind('.', ext - 1);
    // For "game.3f9a1c2b.wasm" the dots are at 4 and 13, so 13 - 4 - 1 = 8 characters lie between
    // them, just enough.
    if (dot == std::string_view::npos || ext - dot - 1 < 8) return false;
    for (char c : name.substr(dot + 1, ext - dot - 1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

StaticFile loadStatic(const std::string& root, std::string_view urlPath, const StaticQuery& query) {
    StaticFile file;
    // Every early return below sends this body with the default 404, so a refused path looks the
    // same as a missing file.
    file.body = "not found\n";
    // The path later goes through c_str(), where a zero byte would cut the name short.
    if (root.empty() || urlPath.find('\0') != std::string_view::npos) return file;
    auto realRoot = resolveRoot(root);
    if (!realRoot) return file;
    auto path = findFile(*realRoot, urlPath);
    if (!path) return file;

    // The copy to send: the first packed one the client takes, else the file itself.
    std::string chosen = *path, coding;
    struct Variant {
        const char* suffix;
        const char* coding;
    };
    // Order is preference: br wins over gzip when the client takes both.
    for (auto v : {Variant{".br", "br"}, Variant{".gz", "gzip"}}) {
        // Dropping the root and its slash gives the relative name again: under "/srv/web",
        // "/srv/web/game.js" becomes "game.js.br". The packed copy thus passes the same
        // containment check as the file.
        auto packed = resolveInside(*realRoot, path->substr(realRoot->size() + 1) + v.suffix);
        if (!packed) continue;
        // Set even when this client does not take the copy, since another client's reply for the
        // same URL may differ.
        file.varies = true;
        if (coding.empty() && accepts(query.acceptEncoding, v.coding) && OpenFile(*packed).ok()) {
            chosen = *packed;
            coding = v.coding;
        }
    }
    OpenFile open(chosen);
    if (!open.ok()) return file;
    // Taken from the chosen copy, so packed and plain replies normally carry different tags.
    file.etag = entityTag(open.info());
    file.lastModified = httpDate(open.info().st_mtim.tv_sec);
    // Hashed names never change; everything else (the page, the service worker,
    // the manifest) is checked with the server on every use.
    file.cacheControl = hasContentHash(urlPath) ? "public, max-age=31536000, immutable" : "no-cache";
    // The type follows the unpacked name; from `chosen`, "game.wasm.br" would get the default type
    // instead of application/wasm.
    file.contentType = contentTypeFor(*path);
    file.contentEncoding = coding;
    if (clientCopyIsCurrent(query, file.etag, open.info().st_mtim.tv_sec)) {
        file.status = 304;
        file.body.clear();
        return file;
    }
    file.status = 200;
    // A file of exactly 65536 bytes is still read whole.
    if (static_cast<uint64_t>(open.info().st_size) > wholeFileMax) {
        file.body.clear();
        file.stream = open.stream();
        return file;
    }
    if (!open.readAll(file.body)) {
        // Starts over so that the tag, caching and encoding headers already filled in do not go
        // out with a 404.
        file = StaticFile{};
        file.body = "not found\n";
        return file;
    }
    return file;
}

// After release() the descriptor is -1 and nothing is closed here.
FileStream::~FileStream() {
    if (fd_ >= 0) ::close(fd_);
}

// Only the first call returns the descriptor; later ones give -1.
int FileStream::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

}  // namespace frogrank
