/*
 * Reads through page files the current scene does not use, on one worker thread at a time. Each
 * new round joins the previous worker before looking at its results, so they need no lock. Paths
 * that read well are skipped from then on, while failed ones are tried again next round.
 */
#include "engine/platform/gles2/page_prefetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace engine {

namespace {

// Through the whole file in small reads into one buffer: the file cache keeps the bytes, this program
// does not.
bool readThrough(const PageFile& page) {
    int fd = ::open(page.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool good = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[1 << 16];
    size_t total = 0;
    for (ssize_t n; good && (n = ::read(fd, buf, sizeof buf)) > 0;) {
        // The header as the upload checks it.
        if (total == 0)
            good = size_t(n) >= pictures::kPageHeaderBytes &&
                   pictures::pageFileLevels(reinterpret_cast<const uint8_t*>(buf), size_t(st.st_size),
                                            {page.width, page.height, page.levels, {}}) > 0;
        total += size_t(n);
    }
    ::close(fd);
    // A read that fails or ends early leaves the total short of the size fstat gave.
    return good && total == size_t(st.st_size);
}

}  // namespace

// Destroying a std::thread that is still joinable would terminate the program.
PagePrefetch::~PagePrefetch() { wait(); }

void PagePrefetch::wait() {
    if (worker_.joinable()) worker_.join();
}

void PagePrefetch::ahead(const PictureBook& book, int current) {
    wait();
    for (const Read& r : read_)
        if (r.good) done_.insert(r.path);
    std::vector<int> now = book.scenePages(current);
    std::vector<PageFile> files;
    for (size_t i = 0; i < book.pages().size(); ++i) {
        const PageFile& f = book.pages()[i];
        if (f.width > 0 && !done_.count(f.path) && std::find(now.begin(), now.end(), int(i)) == now.end())
            files.push_back(f);
    }
    read_.clear();
    // The worker owns its copied list, so it does not touch the book while reading.
    worker_ = std::thread([this, files = std::move(files)] {
        for (const PageFile& f : files) read_.push_back({f.path, readThrough(f)});
    });
}

}  // namespace engine
