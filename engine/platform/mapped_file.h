#pragma once
// A read-only view of a whole file, mapped rather than copied: only the parts read become resident, they
// are the system's file cache rather than a second copy on the heap, and they go when the view does.
// Where mapping fails the file is read into memory instead. Does not follow changes to the file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class MappedFile {
public:
    MappedFile() = default;
    // Empty (ok() false) when the file cannot be opened, is empty or is not a regular file.
    explicit MappedFile(const std::string& path) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            size_t size = static_cast<size_t>(st.st_size);
            void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (at != MAP_FAILED) {
                data_ = static_cast<const uint8_t*>(at);
                size_ = size;
                mapped_ = true;
            } else {
                copy_.resize(size);
                size_t got = 0;
                for (ssize_t n; got < size && (n = ::read(fd, copy_.data() + got, size - got)) > 0;)
                    got += static_cast<size_t>(n);
                if (got == size) data_ = copy_.data(), size_ = size;
                else copy_.clear();
            }
        }
        ::close(fd);
    }
    ~MappedFile() { release(); }
    MappedFile(MappedFile&& o) noexcept { *this = std::move(o); }
    MappedFile& operator=(MappedFile&& o) noexcept {
        if (this != &o) {
            release();
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
            mapped_ = std::exchange(o.mapped_, false);
            copy_ = std::move(o.copy_);
            if (!mapped_ && data_) data_ = copy_.data();
        }
        return *this;
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool ok() const { return data_ != nullptr; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // Read once and done with: the whole memory pages inside [offset, offset + bytes) stop counting as
    // this program's, so a large file read front to back never sits resident whole.
    void doneWith(size_t offset, size_t bytes) const {
        if (!mapped_ || offset >= size_) return;
        size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        size_t from = (offset + page - 1) / page * page, to = std::min(size_, offset + bytes) / page * page;
        if (to > from) ::madvise(const_cast<uint8_t*>(data_) + from, to - from, MADV_DONTNEED);
    }

private:
    void release() {
        if (mapped_) ::munmap(const_cast<uint8_t*>(data_), size_);
        data_ = nullptr;
        size_ = 0;
        mapped_ = false;
        copy_.clear();
        copy_.shrink_to_fit();
    }
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::vector<uint8_t> copy_;
};

}  // namespace engine
