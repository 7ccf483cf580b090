/*
 * Weighs the process's open-file limit against the descriptors already open and a reserve, which
 * gives the number of client connections that fit. Measuring belongs after the server's parts are
 * built, or their descriptors go uncounted.
 */
#include "descriptorBudget.h"

#include <sys/resource.h>

#include <filesystem>

namespace frogrank {

size_t DescriptorBudget::connections() const {
    size_t own = held + reserve;
    // Compared first because the unsigned subtraction would otherwise wrap to a huge count. With
    // limit 1024, held 100, reserve 24 and 2 per connection, 450 connections fit.
    return limit > own ? (limit - own) / perConnection : 0;
}

std::string DescriptorBudget::shortfall() const {
    return "the open-file limit " + std::to_string(limit) + " is too low: frog-rank holds " + std::to_string(held) +
           " descriptors for its threads, listeners, logs and database, keeps " + std::to_string(reserve) +
           " in reserve, and needs " + std::to_string(perConnection) + " per connection for at least " +
           std::to_string(leastConnections) +
           " connections; raise the limit (LimitNOFILE= in the unit, ulimit -n) or lower --threads";
}

size_t descriptorReserve(bool postgres, size_t replayThreads) {
    constexpr size_t margin = 16;
    constexpr size_t pgCancels = 4, pgReconnects = 2, sqliteTemporary = 2;
    return margin + (postgres ? pgCancels + pgReconnects : sqliteTemporary) + replayThreads;
}

DescriptorBudget measureDescriptors(size_t reserve, size_t perConnection) {
    DescriptorBudget b;
    rlimit limit{};
    // An unlimited or unreadable limit counts as a million, which keeps the sums finite.
    b.limit = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                  ? static_cast<size_t>(limit.rlim_cur)
                  : 1'000'000;
    std::error_code ec;
    // The listing itself holds one descriptor while it runs: counted, as a margin.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != decltype(it){};
         it.increment(ec))
        ++b.held;
    b.reserve = reserve;
    b.perConnection = perConnection;
    return b;
}

}  // namespace frogrank
