// frog-rank: wiring only. Reads the settings, opens the store, runs an
// operator command or serves the game's requests until SIGTERM or SIGINT.

#include "accessLog.h"
#include "clientAddress.h"
#include "config.h"
#include "descriptorBudget.h"
#include "httpServer.h"
#include "log.h"
#include "metrics.h"
#include "operatorCommands.h"
#include "periodic.h"
#include "replay/replayPool.h"
#include "routes.h"
#include "service.h"
#include "store/store.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    using namespace frogrank;
    auto parsed = parseConfig(std::vector<std::string>(argv + 1, argv + argc),
                              [](const char* name) { return std::getenv(name); });
    if (!parsed.config) {
        std::cerr << "frog-rank: " << parsed.error << "\n(see frog-rank --help)\n";
        return 2;
    }
    const Config& config = *parsed.config;
    if (config.help) {
        std::cout << helpText();
        return 0;
    }

    // Signals go to one waiting thread, not to whichever thread runs.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    // The server answers within its database timeout and owns its SQLite
    // file; operator commands run beside it and may take as long as they need.
    bool serving = config.command == "serve";
    StoreOptions storeOptions;
    storeOptions.pgPool = serving ? config.pgPool : 1;
    storeOptions.callTimeout = serving ? std::chrono::milliseconds(static_cast<int64_t>(config.dbTimeout * 1000))
                                       : std::chrono::milliseconds(0);
    storeOptions.exclusive = serving;
    auto store = openStore(config.database, storeOptions, error);
    if (!store) {
        logEvent("error", "store_open_failed", {{"message", error}});
        return 1;
    }
    if (!store->migrate()) {
        logEvent("error", "schema_migration_failed");
        return 1;
    }
    if (config.command != "serve")
        return runOperatorCommand(config, *store, std::cin, std::cout, std::cerr,
                                  [](const char* name) { return std::getenv(name); });

    // The server's long-lived parts, in the order they are built; C++ destroys them in the reverse order.
    // A part holds and calls only parts above it: the store first (the service follows its changes until
    // the service goes), then the metrics, the replay pool, the service, the access log, the router, the HTTP
    // server (event loops and database threads), the readiness check and the stopper. What travels the other
    // way (a replay's verdict to the database threads, a reply to its connection) is settled by the stop path
    // in HttpServer::stop, front door first, before anything is destroyed.
    Metrics metrics;
    std::unique_ptr<ReplayPool> replays;
    size_t replayThreads = config.replayOff       ? 0
                           : config.replayThreads ? config.replayThreads
                                                  : std::max(1u, std::thread::hardware_concurrency());
    if (replayThreads) {
        ReplayPool::Options ro;
        ro.threads = replayThreads;
        ro.queue = config.replayQueue;
        ro.perClient = config.replayPerAddress;
        ro.maxWait = std::chrono::milliseconds(static_cast<int64_t>(config.replayWait * 1000));
        if (!config.contentDir.empty()) ro.contentDir = config.contentDir;
        ro.contentSets = config.contentSets;
        replays = std::make_unique<ReplayPool>(ro);
        for (const auto& [content, folder] : replays->contentSets())
            logEvent("info", "content_set", {{"content", content}, {"folder", folder}});
    }
    // The ticket keys hold a secret: they come from the environment file alone, never a command line.
    TicketDesk tickets(config.ticketKeys, TicketRules{.maxAgeMs = config.ticketMaxAge * 1000});
    if (tickets.on())
        logEvent("info", "round_tickets",
                 {{"signing_key", config.ticketKeys.front().id}, {"keys", config.ticketKeys.size()}});
    Service service(
        *store, nowMicros,
        ServiceOptions{.writesPerMinute = config.writesPerMinute,
                       .writeBurst = config.writeBurst,
                       .metrics = &metrics,
                       .verifiedOnly = config.rankVerifiedOnly,
                       .replays = replays.get(),
                       .perPrefix = {config.prefixWritesPerMinute.value_or(0), config.prefixWriteBurst.value_or(1)},
                       .dbTimeout = storeOptions.callTimeout,
                       .tickets = &tickets,
                       .ticketsPerAddress = {config.ticketsPerMinute, std::max(1.0, config.ticketsPerMinute / 3)},
                       .watchesPerAddress = {config.watchesPerMinute, std::max(1.0, config.watchesPerMinute / 2)},
                       .holdAbove = config.holdAbove});
    if (!service.start()) return 1;

    AccessLog accessLog;
    if (!accessLog.open(config.accessLog, error)) {
        logEvent("error", "access_log_failed", {{"message", error}});
        return 1;
    }
    Router router(service, config, &metrics);
    HttpServer server(router, config, accessLog, metrics);
    int port = server.bind(config.listen, config.port, error);
    int metricsPort = port < 0 || config.metricsListen.empty()
                          ? 0
                          : server.bindMetrics(config.metricsListen, config.metricsPort, error);
    if (port < 0 || metricsPort < 0) {
        logEvent("error", "listen_failed", {{"message", error}});
        return 1;
    }
    for (const auto& proxy : config.trustedProxies)
        if (auto why = proxyNeverMatches(proxy, config.listen); !why.empty())
            logEvent("warn", "trusted_proxy_never_matches", {{"proxy", proxy}, {"why", why}});

    // Every part holds its descriptors now; what the limit leaves is for connections.
    auto budget = measureDescriptors(descriptorReserve(store->backend() == "postgresql", replayThreads),
                                     config.staticDir.empty() ? 1 : 2);
    if (budget.connections() < leastConnections) {
        logEvent("error", "descriptors_too_few", {{"message", budget.shortfall()}});
        return 1;
    }
    if (config.maxConnections > budget.connections())
        logEvent("warn", "max_connections_above_descriptors",
                 {{"max_connections", config.maxConnections}, {"descriptors_allow", budget.connections()}});
    server.limitConnections(config.maxConnections ? config.maxConnections : budget.connections());

    if (!config.portFile.empty()) {
        std::string temp = config.portFile + ".tmp";
        std::ofstream(temp) << port << "\n";
        std::rename(temp.c_str(), config.portFile.c_str());
    }
    // Readiness answers from this check, so health probes never wait on the database.
    Periodic storeCheck(std::chrono::seconds(1), [&] { service.checkStore(); });
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        logEvent("info", "stopping", {{"signal", sig}});
        server.stop();
    });
    logEvent("info", "listening",
             {{"listen", config.listen},
              {"port", port},
              {"backend", store->backend()},
              {"threads", config.threads},
              {"max_connections", config.maxConnections ? config.maxConnections : budget.connections()},
              {"static", config.staticDir},
              {"metrics", config.metricsListen.empty() ? std::string("off")
                                                       : config.metricsListen + ":" + std::to_string(metricsPort)}});
    server.run();
    stopper.join();
    logEvent("info", "stopped");
    return 0;
}
