#pragma once
// Who sent a request: the peer, or the player behind a trusted load balancer.
// Does not look names or ranges up; a proxy is one address.

#include <string>
#include <vector>

namespace frogrank {

// The peer is one of the load balancers, however either is spelled (a dual-stack socket shows an IPv4 peer
// as "::ffff:10.0.0.5").
bool isTrustedProxy(const std::string& peer, const std::vector<std::string>& trustedProxies);

// Why a connection listening on `listen` can never come from `proxy` (it is no address, or of the other
// family than the socket takes), or empty when it can.
std::string proxyNeverMatches(const std::string& proxy, const std::string& listen);

// The player's address: the peer, or the last X-Forwarded-For hop when the
// peer is a trusted load balancer.
std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);

}  // namespace frogrank
