// frog-rank: wiring only. Reads the settings, opens the store, runs an
// operator command or serves the game's requests until SIGTERM or SIGINT.

#include "accessLog.h"
#include "config.h"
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

    Metrics metrics;
    std::unique_ptr<ReplayPool> replays;
    if (!config.replayOff) {
        ReplayPool::Options ro;
        ro.threads = config.replayThreads ? config.replayThreads : std::max(1u, std::thread::hardware_concurrency());
        ro.queue = config.replayQueue;
        if (!config.contentDir.empty()) ro.contentDir = config.contentDir;
        ro.contentSets = config.contentSets;
        replays = std::make_unique<ReplayPool>(ro);
        for (const auto& [content, folder] : replays->contentSets())
            logEvent("info", "content_set", {{"content", content}, {"folder", folder}});
    }
    ServiceOptions options{config.writesPerMinute, config.writeBurst, &metrics, config.rankVerifiedOnly, replays.get()};
    Service service(*store, nowMicros, options);
    // The store's change watcher calls into the service; the service stops it as it goes, and goes before
    // the store (declared after it), so nothing calls into either once it is gone.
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
              {"static", config.staticDir},
              {"metrics", config.metricsListen.empty() ? std::string("off")
                                                       : config.metricsListen + ":" + std::to_string(metricsPort)}});
    server.run();
    stopper.join();
    logEvent("info", "stopped");
    return 0;
}
