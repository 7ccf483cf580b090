#pragma once
// Process and folder helpers shared by the server's end-to-end tests and the fault tests.
#include <sys/types.h>

#include <string>
#include <vector>

namespace frogtest {

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A loopback port that was free a moment ago.
int freePort();

// Starts argv[0] with its output appended to logPath; the child's pid.
pid_t spawn(const std::vector<std::string>& argv, const std::string& logPath = "/dev/null");
// Runs argv to completion; the exit code (-1 when it did not exit normally).
int runAndWait(const std::vector<std::string>& argv, const std::string& logPath = "/dev/null");

// The bin folder of the newest installed PostgreSQL; empty when there is none.
std::string newestPostgresBin();

std::string readAll(const std::string& path);

}  // namespace frogtest
