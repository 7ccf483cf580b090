#pragma once
// The route table: each route a thin adapter over a Service function.

#include "accessLog.h"
#include "config.h"
#include "service.h"

namespace httplib {
class Server;
}

namespace frogrank {

// The player's address: the peer, or the last X-Forwarded-For hop when the
// peer is a trusted load balancer.
std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// Sets up routes, limits, timeouts, threads, the error handler and the logger.
void installRoutes(httplib::Server& server, Service& service, const Config& config, AccessLog& log);

}  // namespace frogrank
