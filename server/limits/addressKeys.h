#pragma once
// The groups a client address counts in for fair shares and for the flood report: the address itself (an
// IPv6 address by its /64, the network one customer's devices pick addresses from) and its neighbourhood
// (IPv4 /24, IPv6 /48: one site, or one provider's block). An IPv4-mapped IPv6 address counts as IPv4.

#include <string>
#include <string_view>

namespace frogrank {

struct AddressKeys {
    std::string own;     // "203.0.113.7", "2001:db8:1:2::/64"; the text itself when it is no address
    std::string prefix;  // "203.0.113.0/24", "2001:db8:1::/48"; empty when it is no address
};

AddressKeys addressKeys(std::string_view addr);

// An address as one text whatever its spelling: IPv4-mapped IPv6 as IPv4 ("::ffff:127.0.0.1" is
// "127.0.0.1"), IPv6 in its shortest form; anything that is no address, unchanged.
std::string canonicalAddress(std::string_view addr);

}  // namespace frogrank
