// frog-rank: wiring only. Reads the settings, opens the store, runs an
// operator command or serves the game's requests until SIGTERM or SIGINT.

#include "accessLog.h"
#include "config.h"
#include "log.h"
#include "operatorCommands.h"
#include "routes.h"
#include "service.h"
#include "store/store.h"

#include <httplib.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    using namespace frogrank;
    auto parsed = parseConfig(std::vector<std::string>(argv + 1, argv + argc), [](const char* name) { return std::getenv(name); });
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
    auto store = openStore(config.database, config.command == "serve" ? config.pgPool : 1, error);
    if (!store) {
        logEvent("error", "store_open_failed", {{"message", error}});
        return 1;
    }
    if (!store->migrate()) {
        logEvent("error", "schema_migration_failed");
        return 1;
    }
    if (config.command != "serve") return runOperatorCommand(config, *store, std::cin, std::cout, std::cerr);

    ServiceOptions options{config.writesPerMinute, config.writeBurst};
    Service service(*store, nowMicros, options);
    if (!service.start()) return 1;

    AccessLog accessLog;
    if (!accessLog.open(config.accessLog, error)) {
        logEvent("error", "access_log_failed", {{"message", error}});
        return 1;
    }
    httplib::Server server;
    installRoutes(server, service, config, accessLog);
    int port = config.port == 0 ? server.bind_to_any_port(config.listen) : config.port;
    if (port < 0 || (config.port != 0 && !server.bind_to_port(config.listen, port))) {
        logEvent("error", "listen_failed", {{"listen", config.listen}, {"port", config.port}});
        return 1;
    }
    if (!config.portFile.empty()) {
        std::string temp = config.portFile + ".tmp";
        std::ofstream(temp) << port << "\n";
        std::rename(temp.c_str(), config.portFile.c_str());
    }
    std::atomic<bool> signalled{false};
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        signalled = true;
        logEvent("info", "stopping", {{"signal", sig}});
        server.stop();
    });
    logEvent("info", "listening", {{"listen", config.listen}, {"port", port}, {"backend", store->backend()},
                                   {"static", config.staticDir}});
    bool ok = server.listen_after_bind();
    // A stop that did not come from a signal still has to release the waiting thread.
    if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    logEvent("info", "stopped");
    return ok ? 0 : 1;
}
