#pragma once
// An address or a range of them, as an operator names it for `list --addr`,
// `remove --addr` and address bans: "203.0.113.7", "203.0.113.0/24",
// "2001:db8::/64". IPv4 addresses written IPv4-mapped ("::ffff:1.2.3.4")
// count as IPv4.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frogrank {

class AddressPrefix {
public:
    // Nullopt for anything that is not an address with an optional /length.
    static std::optional<AddressPrefix> parse(std::string_view text);

    // A stored address (as the server recorded the client) falls in the range;
    // false for anything that is not an address ("import", "").
    bool contains(std::string_view addr) const;

    // The range in canonical form, host bits cleared: "203.0.113.0/24".
    std::string text() const;

private:
    struct Address {
        bool v6 = false;
        std::array<uint8_t, 16> bytes{};
    };
    static std::optional<Address> address(std::string_view text);

    Address network_;
    int length_ = 0;
};

}  // namespace frogrank
