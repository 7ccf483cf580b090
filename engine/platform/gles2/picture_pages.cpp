/*
 * Turns atlas.json into a table of page files and, for each scene, a map from picture name to its
 * place on a page, then streams a page's levels on request. Loading gathers the whole list into
 * one string and hands it to the parser, which checks each number against a range before using it.
 * Pictures refer to pages by index, so a rejected page keeps its slot with width 0, and both the
 * parser and the page reader test for that zero. Lookups afterwards read these tables without
 * touching the disk.
 */
#include "engine/platform/gles2/picture_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/platform/mapped_file.h"

namespace engine {

namespace {

constexpr int kMaxEdge = 4096;
constexpr int kMaxPages = 64;

// Accepts JSON integers only, so 12.0 and "12" are both refused. The range is tested in long long
// before narrowing, and out keeps its old value on failure.
bool sane(const nlohmann::json& j, const char* key, int lo, int hi, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    long long v = it->get<long long>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Files are read through the C library: file streams would bring iostreams and locales into the phone build.
struct CloseFile {
    // unique_ptr skips its deleter when it holds null, so a failed fopen never reaches fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;
File openFile(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

}  // namespace

PictureBook PictureBook::load(const std::string& assetDir) {
    File in = openFile(assetDir + "/atlas.json");
    if (!in) return {};
    std::string text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) text.append(chunk, n);
    return parse(assetDir, text);
}

PictureBook PictureBook::parse(const std::string& assetDir, const std::string& json) {
    PictureBook book;
    // With exceptions switched off by the last argument, malformed text comes back as a discarded
    // value, which the next line turns into an empty book.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return book;
    auto pages = doc.find("pages");
    auto scenes = doc.find("scenes");
    if (pages == doc.end() || !pages->is_array() || scenes == doc.end() || !scenes->is_array()) return book;
    for (const auto& p : *pages) {
        PageFile f;
        auto file = p.is_object() ? p.find("file") : p.end();
        // The tests run left to right, so nothing is looked up in an entry that is not an object.
        // Holes count towards the limit too: from the 65th entry on, every page becomes a hole.
        bool good = p.is_object() && file != p.end() && file->is_string() && book.pages_.size() < kMaxPages &&
                    sane(p, "width", 1, kMaxEdge, f.width) && sane(p, "height", 1, kMaxEdge, f.height) &&
                    sane(p, "levels", 1, 13, f.levels);
        std::string name = good ? file->get<std::string>() : "";
        // A bare file name only: the list must not point outside the asset folder.
        good = good && !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
               name != "." && name != ".." && (f.levels == 1 || f.levels == pictures::fullMipChain(f.width, f.height));
        if (!good) f = PageFile{};  // kept as a hole so that indices still match
        else f.path = assetDir + "/" + name;
        book.pages_.push_back(f);
    }
    for (const auto& s : *scenes) {
        // The slot is added before the type check, so a malformed scene stays as an empty map and
        // later scenes keep their numbers.
        book.scenes_.emplace_back();
        if (!s.is_array()) continue;
        for (const auto& e : s) {
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) continue;
            int page = 0, x = 0, y = 0, w = 0, h = 0;
            // With no pages the upper limit is -1 and every index is refused. The hole test comes
            // second because it may only index pages_ once the number is known to be in range.
            if (!sane(e, "page", 0, int(book.pages_.size()) - 1, page) || book.pages_[size_t(page)].width == 0)
                continue;
            const PageFile& f = book.pages_[size_t(page)];
            // x and y must be read first, as they set the limits for w and h: on a page 256 wide,
            // x = 200 allows w up to 56, so a picture cannot run off its page.
            if (!sane(e, "x", 0, f.width - 1, x) || !sane(e, "y", 0, f.height - 1, y) ||
                !sane(e, "w", 1, f.width - x, w) || !sane(e, "h", 1, f.height - y, h))
                continue;
            bool repeat = e.value("repeat", false) == true;
            PagePicture pic;
            pic.page = page;
            // Places are kept as fractions of the page: x = 256 and w = 128 on a page 1024 wide
            // give u0 = 0.25 and du = 0.125.
            pic.u0 = float(x) / float(f.width);
            pic.v0 = float(y) / float(f.height);
            pic.du = float(w) / float(f.width);
            pic.dv = float(h) / float(f.height);
            pic.repeat = repeat;
            pic.opaque = e.value("opaque", false) == true;
            pic.mipmapped = f.levels > 1;
            // emplace does not overwrite, so the first of two entries with the same name wins.
            book.scenes_.back().emplace(e["name"].get<std::string>(), pic);
        }
    }
    return book;
}

// The pointer leads into the book's own map, so it must not outlive the book.
const PagePicture* PictureBook::find(int scene, const std::string& name) const {
    if (scene < 0 || static_cast<size_t>(scene) >= scenes_.size()) return nullptr;
    const auto& s = scenes_[static_cast<size_t>(scene)];
    auto it = s.find(name);
    return it == s.end() ? nullptr : &it->second;
}

// Undoes the division made in parse. Rounding rather than truncating matters: a fraction stored
// slightly low would otherwise lose a texel. The picture must come from this book, since its page
// is used as an index unchecked.
TexelRect PictureBook::texelRect(const PagePicture& p) const {
    const PageFile& page = pages_[static_cast<size_t>(p.page)];
    auto at = [](float f, int size) { return static_cast<int>(std::lround(f * static_cast<float>(size))); };
    return {at(p.u0, page.width), at(p.v0, page.height), at(p.du, page.width), at(p.dv, page.height)};
}

const std::unordered_map<std::string, PagePicture>& PictureBook::scenePictures(int scene) const {
    // Static, so that the reference returned for an unknown scene stays valid after the call.
    static const std::unordered_map<std::string, PagePicture> none;
    if (scene < 0 || static_cast<size_t>(scene) >= scenes_.size()) return none;
    return scenes_[static_cast<size_t>(scene)];
}

std::vector<int> PictureBook::scenePages(int scene) const {
    std::set<int> pages;
    if (scene >= 0 && static_cast<size_t>(scene) < scenes_.size())
        for (const auto& [name, pic] : scenes_[static_cast<size_t>(scene)]) pages.insert(pic.page);
    return {pages.begin(), pages.end()};
}

bool PictureBook::readPage(const PageFile& page, const LevelSink& each) {
    if (page.width == 0) return false;
    pictures::PageShape shape{page.width, page.height, page.levels, {}};
    // Mapped, not read into a buffer: each level goes from the file cache straight into its upload.
    MappedFile file(page.path);
    if (!file.ok()) return false;
    return pictures::readPageFile(file.data(), file.size(), shape, each,
                                  [&file](size_t offset, size_t bytes) { file.doneWith(offset, bytes); });
}

std::optional<PageLevels> PictureBook::readPage(const PageFile& page) {
    PageLevels out;
    out.width = page.width;
    out.height = page.height;
    bool read = readPage(page, [&](int level, int w, int, int, int rows, const uint8_t* rgba) {
        // Relies on levels arriving in order: a level's first strip finds its number equal to the
        // count held and opens a new vector, and later strips of that level append to it. A strip
        // 256 wide and 16 rows high adds 16384 bytes.
        if (size_t(level) == out.levels.size()) out.levels.emplace_back();
        out.levels.back().insert(out.levels.back().end(), rgba, rgba + size_t(w) * size_t(rows) * 4);
    });
    if (!read) return std::nullopt;
    return out;
}

}  // namespace engine
