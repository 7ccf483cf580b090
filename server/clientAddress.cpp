/*
 * Decides which address a request is attributed to. The forwarded header counts only when the
 * direct peer matches a configured proxy; otherwise the peer itself is the answer. Proxies and
 * peers are compared in canonical form, and a separate check explains why a configured proxy could
 * never connect to the listening address.
 */
#include "clientAddress.h"

#include "limits/addressKeys.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace frogrank {

bool isTrustedProxy(const std::string& peer, const std::vector<std::string>& trustedProxies) {
    if (trustedProxies.empty()) return false;
    std::string own = canonicalAddress(peer);
    return std::any_of(trustedProxies.begin(), trustedProxies.end(),
                       [&](const std::string& proxy) { return canonicalAddress(proxy) == own; });
}

std::string proxyNeverMatches(const std::string& proxy, const std::string& listen) {
    // 4 or 6 for an address (IPv4-mapped counts as 4), 0 for anything else.
    auto family = [](const std::string& text) {
        std::string canonical = canonicalAddress(text);
        in6_addr v6{};
        in_addr v4{};
        if (::inet_pton(AF_INET, canonical.c_str(), &v4) == 1) return 4;
        return ::inet_pton(AF_INET6, canonical.c_str(), &v6) == 1 ? 6 : 0;
    };
    // A listen text that is no address gives 0 and so passes both family checks below.
    int from = family(proxy), on = family(listen);
    if (from == 0) return "not an address (names and ranges are not looked up)";
    // "::" takes IPv4 connections too, shown IPv4-mapped; any other IPv6 address takes IPv6 alone.
    if (on == 4 && from == 6) return "an IPv6 address, and the server listens on IPv4 " + listen;
    if (on == 6 && from == 4 && canonicalAddress(listen) != "::")
        return "an IPv4 address, and the server listens on IPv6 " + listen + " alone";
    return {};
}

std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    if (forwardedFor.empty() || !isTrustedProxy(peer, trustedProxies)) return peer;
    size_t comma = forwardedFor.rfind(',');
    std::string last = comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1);
    // For a hop of spaces alone, npos erases everything here, npos + 1 wraps to 0 in the next
    // step, and the peer is returned.
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    return last.empty() ? peer : last;
}

}  // namespace frogrank
