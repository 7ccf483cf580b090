#pragma once
// Open connections per address and per neighbourhood (addressKeys), so that one address, or one block of
// them, cannot hold the connections every other player needs. Safe to call from any thread.

#include "limits/addressKeys.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace frogrank {

class ConnectionCaps {
public:
    // 0: no cap.
    ConnectionCaps(size_t perAddress, size_t perPrefix) : perAddress_(perAddress), perPrefix_(perPrefix) {}

    // Counts a new connection from `addr`: the keys to give back to release(), or nothing (and nothing
    // counted) when the address or its prefix already holds its share.
    std::optional<AddressKeys> admit(std::string_view addr);
    void release(const AddressKeys& keys);

private:
    const size_t perAddress_, perPrefix_;
    std::mutex mutex_;
    std::unordered_map<std::string, size_t> open_;  // own and prefix keys alike; the two never look the same
};

}  // namespace frogrank
