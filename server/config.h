#pragma once
// Settings from flags and environment variables; a flag wins over its variable.

#include "tickets/ticketDesk.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace frogrank {

struct Config {
    std::string command = "serve";
    std::vector<std::string> args;  // the command's own arguments

    std::string listen = "127.0.0.1";
    int port = 8080;
    std::string portFile;
    std::string database = "sqlite:frog-rank.db";
    size_t pgPool = 8;
    double dbTimeout = 2;  // seconds
    std::string staticDir;
    size_t threads = 0;  // 0: one per CPU
    size_t workers = 32;
    double writesPerMinute = 12;  // per address, IPv6 per /64
    double writeBurst = 6;
    // Per IPv4 /24 and IPv6 /48; unset: five addresses' worth.
    std::optional<double> prefixWritesPerMinute;
    std::optional<double> prefixWriteBurst;
    std::vector<std::string> trustedProxies;
    std::string accessLog = "-";
    int readTimeout = 5;
    int writeTimeout = 5;
    int keepAliveTimeout = 5;
    size_t keepAliveMax = 1000;
    size_t maxBody = 32768;                 // room for a round's recording
    size_t maxConnections = 0;              // 0: what the descriptor limit leaves once the server's own needs are met
    size_t maxConnectionsPerAddress = 128;  // IPv6 per /64; 0: no cap
    size_t maxConnectionsPerPrefix = 512;   // per IPv4 /24 and IPv6 /48; 0: no cap
    std::string metricsListen;              // address of the metrics port; empty: off
    int metricsPort = -1;
    bool rankVerifiedOnly = false;  // --rank verified
    size_t replayThreads = 0;       // 0: one per CPU
    size_t replayQueue = 256;
    size_t replayPerAddress = 4;  // recordings one address may have waiting or playing
    double replayWait = 2;        // seconds a recording may wait for a replay thread
    bool replayOff = false;
    std::string contentDir;   // the game's scenes the replays build; empty: the build's own folder
    std::string contentSets;  // a folder of older builds' content folders; empty: none
    // Round tickets: the keys (the first signs), from the environment only; none: tickets are off.
    std::vector<TicketKey> ticketKeys;
    int64_t ticketMaxAge = 3600;       // seconds
    double ticketsPerMinute = 30;      // ticket requests per address
    double watchesPerMinute = 20;      // watch requests per address
    std::optional<int32_t> holdAbove;  // entries above this score wait for `approve`
    bool help = false;
};

struct ConfigResult {
    std::optional<Config> config;
    std::string error;
};

using EnvLookup = std::function<const char*(const char*)>;

ConfigResult parseConfig(const std::vector<std::string>& argv, const EnvLookup& env);

// Usage, every command, every flag and its environment variable.
std::string helpText();

}  // namespace frogrank
