#pragma once
// A fresh folder of a test's own under the temporary folder ($TMPDIR, else /tmp), removed with everything
// in it when the object goes: at the end of the test, also when an assertion ends it early.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace frogtest {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "frog-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return std::filesystem::path(path_) / name; }

private:
    std::string path_;
};

}  // namespace frogtest
