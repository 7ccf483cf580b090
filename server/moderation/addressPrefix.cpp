/*
 * Parses an address or range into sixteen bytes, a family flag and a prefix length, and tests
 * whether other addresses fall inside. address() brings both sides to the same form, and parse()
 * clears the host bits, so contains() has only to mask the address it is given and compare.
 */
#include "moderation/addressPrefix.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace frogrank {

std::optional<AddressPrefix::Address> AddressPrefix::address(std::string_view text) {
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    std::string copy(text);
    Address a;
    if (inet_pton(AF_INET, copy.c_str(), a.bytes.data()) == 1) return a;
    if (inet_pton(AF_INET6, copy.c_str(), a.bytes.data()) != 1) return std::nullopt;
    static constexpr uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(a.bytes.data(), mapped, 12) == 0) {
        std::memmove(a.bytes.data(), a.bytes.data() + 12, 4);
        std::memset(a.bytes.data() + 4, 0, 12);
        return a;
    }
    a.v6 = true;
    return a;
}

std::optional<AddressPrefix> AddressPrefix::parse(std::string_view text) {
    size_t slash = text.find('/');
    auto a = address(text.substr(0, slash));
    if (!a) return std::nullopt;
    int bits = a->v6 ? 128 : 32;
    int length = bits;
    if (slash != std::string_view::npos) {
        auto digits = text.substr(slash + 1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
        // Refuses an empty length, trailing text such as 24x, and anything over the family's bits.
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || length < 0 || length > bits)
            return std::nullopt;
    }
    AddressPrefix p;
    p.network_ = *a;
    p.length_ = length;
    for (int i = 0; i < 16; ++i) {
        // For /20 the first four bytes keep 8, 8, 4 and 0 bits, giving masks ff, ff, f0 and 00.
        int keep = std::clamp(length - 8 * i, 0, 8);
        p.network_.bytes[i] &= static_cast<uint8_t>(0xff00 >> keep);
    }
    return p;
}

bool AddressPrefix::contains(std::string_view addr) const {
    auto a = address(addr);
    // The families never match each other, not even under /0.
    if (!a || a->v6 != network_.v6) return false;
    for (int i = 0; i < 16; ++i) {
        int keep = std::clamp(length_ - 8 * i, 0, 8);
        auto mask = static_cast<uint8_t>(0xff00 >> keep);
        if ((a->bytes[i] & mask) != network_.bytes[i]) return false;
    }
    return true;
}

std::string AddressPrefix::text() const {
    char out[INET6_ADDRSTRLEN] = {};
    inet_ntop(network_.v6 ? AF_INET6 : AF_INET, network_.bytes.data(), out, sizeof out);
    return std::string(out) + "/" + std::to_string(length_);
}

}  // namespace frogrank
