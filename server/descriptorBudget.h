#pragma once
// Open-file descriptors: what the server's own parts hold once built (event loops, listeners, logs, the
// database), what they may still open, and what that leaves for client connections. Worked out once at
// start, so a limit too low to hold the threads is refused with one clear line instead of an abort later.

#include <cstddef>
#include <string>

namespace frogrank {

struct DescriptorBudget {
    size_t limit = 0;          // the open-file limit (RLIMIT_NOFILE)
    size_t held = 0;           // open now
    size_t reserve = 0;        // what the parts may still open, and a margin
    size_t perConnection = 1;  // a connection's socket, and the file it is sent when there is one

    // Connections the rest holds; 0 when the parts' own needs do not fit.
    size_t connections() const;
    // The line an operator reads when it does not fit.
    std::string shortfall() const;
};

// The least number of connections worth starting for.
inline constexpr size_t leastConnections = 16;

// What the built parts may still open at times: PostgreSQL cancels and reconnects, SQLite's temporary files,
// a scene file a replay thread reads, and a margin for the libraries.
size_t descriptorReserve(bool postgres, size_t replayThreads);

// Counts the descriptors open now (/proc/self/fd) against the limit.
DescriptorBudget measureDescriptors(size_t reserve, size_t perConnection);

}  // namespace frogrank
