#pragma once
// Reads the page files of the scenes that may come next into the system's file cache on a thread of its
// own, while the current scene plays, so that a scene switch only uploads. Nothing read is kept in this
// program's memory: the cache belongs to the system and gives way when memory is short. Each file is
// checked as the upload checks it, so a page that will not upload is known before the switch.
// Does not upload (that needs the GL context) and does not decode.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/gles2/picture_pages.h"

namespace engine {

class PagePrefetch {
public:
    PagePrefetch() = default;
    ~PagePrefetch();
    PagePrefetch(const PagePrefetch&) = delete;
    PagePrefetch& operator=(const PagePrefetch&) = delete;

    // Starts reading every page `book` lists that scene `current` does not draw from and that was not
    // read well before, after any reading already under way ends.
    void ahead(const PictureBook& book, int current);
    // Waits for the reading under way, if any.
    void wait();
    // What the last reading went through, in order, once wait() has returned: each file and whether it is
    // the page the list says.
    struct Read {
        std::string path;
        bool good = false;
    };
    const std::vector<Read>& read() const { return read_; }

private:
    std::thread worker_;
    std::vector<Read> read_;  // written by the worker until it is joined
    std::set<std::string> done_;
};

}  // namespace engine
