#pragma once
// HTTP/1.1 over Boost.Beast: a few event-loop threads carry every connection,
// and requests that wait on the database run on a separate pool so reads
// never queue behind a disk sync. Does not speak TLS; nginx does that.

#include "accessLog.h"
#include "config.h"
#include "metrics.h"
#include "routes.h"

#include <memory>
#include <string>

namespace frogrank {

class HttpServer {
public:
    HttpServer(const Router& router, const Config& config, AccessLog& log, Metrics& metrics);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds the listening socket; returns the port in use, or -1 with `error` set.
    int bind(const std::string& address, int port, std::string& error);
    // A second socket that answers only /metrics and the health checks.
    int bindMetrics(const std::string& address, int port, std::string& error);

    // Open connections at most (counted on the accepting loop); set before run().
    void limitConnections(size_t n);

    // Serves until stop(); returns when every thread has finished.
    void run();

    // Stops accepting, settles the requests inside (replays, then the database), then ends the loops.
    // Safe to call from any thread but the loops' own; run() must be running.
    void stop();

    struct State;  // the sockets, threads and loops; defined with the connections

private:
    int listen(const std::string& address, int port, bool internal, std::string& error);
    std::unique_ptr<State> state_;
};

}  // namespace frogrank
