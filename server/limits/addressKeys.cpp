/*
 * Turns the text of a client address into the keys it is counted under, or into one canonical
 * spelling. Both public functions try IPv6 first, then IPv4, and print what they parsed back with
 * inet_ntop, so two spellings of one address give one string.
 */
#include "limits/addressKeys.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <iterator>

namespace frogrank {
namespace {

// Works on its own copy: 2001:db8:1:2::9 with 8 bytes kept gives "2001:db8:1:2::/64".
std::string v6Prefix(in6_addr a, int bytes) {
    std::fill(std::begin(a.s6_addr) + bytes, std::end(a.s6_addr), 0);
    char out[INET6_ADDRSTRLEN];
    return ::inet_ntop(AF_INET6, &a, out, sizeof out) ? std::string(out) + "/" + std::to_string(bytes * 8) : "";
}

}  // namespace

std::string canonicalAddress(std::string_view addr) {
    std::string text(addr);
    char out[INET6_ADDRSTRLEN];
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        bool mapped = IN6_IS_ADDR_V4MAPPED(&v6);
        const char* done = mapped ? ::inet_ntop(AF_INET, &v6.s6_addr[12], out, sizeof out)
                                  : ::inet_ntop(AF_INET6, &v6, out, sizeof out);
        return done ? std::string(out) : text;
    }
    in_addr v4{};
    return ::inet_pton(AF_INET, text.c_str(), &v4) == 1 && ::inet_ntop(AF_INET, &v4, out, sizeof out) ? out : text;
}

AddressKeys addressKeys(std::string_view addr) {
    std::string text(addr);
    char out[INET6_ADDRSTRLEN];
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        if (!IN6_IS_ADDR_V4MAPPED(&v6)) return {v6Prefix(v6, 8), v6Prefix(v6, 6)};
        // The last four bytes of a mapped address are already in the network order in_addr uses,
        // so both families share the steps below.
        std::copy_n(&v6.s6_addr[12], 4, reinterpret_cast<uint8_t*>(&v4));
    } else if (::inet_pton(AF_INET, text.c_str(), &v4) != 1) {
        return {text, ""};
    }
    std::string own = ::inet_ntop(AF_INET, &v4, out, sizeof out) ? out : text;
    // Index 3 is the last octet in network order, whatever the host's own. `own` must be printed
    // before this overwrites it.
    reinterpret_cast<uint8_t*>(&v4)[3] = 0;
    std::string prefix = ::inet_ntop(AF_INET, &v4, out, sizeof out) ? std::string(out) + "/24" : "";
    return {own, prefix};
}

}  // namespace frogrank
