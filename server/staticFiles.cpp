#include "staticFiles.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace frogrank {
namespace {

namespace fs = std::filesystem;

// True when the client lists `coding` without "q=0".
bool accepts(std::string_view header, std::string_view coding) {
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(',', start);
        if (end == std::string_view::npos) end = header.size();
        std::string_view item = header.substr(start, end - start);
        size_t semi = item.find(';');
        std::string_view token = item.substr(0, semi);
        while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
        while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
        if (token == coding) {
            if (semi == std::string_view::npos) return true;
            std::string_view params = item.substr(semi + 1);
            size_t q = params.find("q=");
            if (q == std::string_view::npos) return true;
            std::string_view value = params.substr(q + 2);
            return !(value.starts_with("0") && value.find_first_not_of("0. ") == std::string_view::npos);
        }
        start = end + 1;
    }
    return false;
}

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    return true;
}

bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

std::string contentTypeFor(std::string_view path) {
    struct Type { std::string_view ext; std::string_view type; };
    static constexpr std::array<Type, 22> types{{
        {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"}, {".map", "application/json"},
        {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".svg", "image/svg+xml"}, {".ico", "image/x-icon"}, {".webp", "image/webp"},
        {".txt", "text/plain; charset=utf-8"}, {".wav", "audio/wav"}, {".mp3", "audio/mpeg"},
        {".ogg", "audio/ogg"}, {".ttf", "font/ttf"}, {".woff2", "font/woff2"}, {".data", "application/octet-stream"},
    }};
    size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
        std::string ext(path.substr(dot));
        for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (auto t : types)
            if (t.ext == ext) return std::string(t.type);
    }
    return "application/octet-stream";
}

StaticFile loadStatic(const std::string& root, std::string_view urlPath, std::string_view acceptEncoding) {
    StaticFile file;
    file.body = "not found\n";
    if (root.empty() || urlPath.empty() || urlPath.front() != '/' || urlPath.find('\0') != std::string_view::npos)
        return file;
    // No ".." segment may climb out of the root.
    for (size_t start = 1; start <= urlPath.size();) {
        size_t end = urlPath.find('/', start);
        if (end == std::string_view::npos) end = urlPath.size();
        if (urlPath.substr(start, end - start) == "..") return file;
        start = end + 1;
    }
    fs::path path = fs::path(root) / fs::path(std::string(urlPath.substr(1)));
    std::error_code ec;
    if (urlPath.back() == '/' || fs::is_directory(path, ec)) path /= "index.html";
    if (!isFile(path)) return file;

    struct Variant { const char* suffix; const char* coding; };
    for (auto v : {Variant{".br", "br"}, Variant{".gz", "gzip"}}) {
        fs::path packed = path;
        packed += v.suffix;
        if (!isFile(packed)) continue;
        file.varies = true;
        if (accepts(acceptEncoding, v.coding) && readFile(packed, file.body)) {
            file.status = 200;
            file.contentEncoding = v.coding;
            file.contentType = contentTypeFor(path.string());
            return file;
        }
    }
    if (!readFile(path, file.body)) return file;
    file.status = 200;
    file.contentType = contentTypeFor(path.string());
    return file;
}

}  // namespace frogrank
