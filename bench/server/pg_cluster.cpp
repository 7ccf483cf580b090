// frog_pg_cluster DIR [MAX_CONNECTIONS]: the tests' throwaway PostgreSQL cluster for the benchmarks. Starts it
// in DIR/pg on 127.0.0.1, prints its address, and stops it on SIGTERM or SIGINT, or when its parent goes.
#include <unistd.h>

#include <chrono>
#include <thread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "processes.h"

namespace {
volatile std::sig_atomic_t stopAsked = 0;
void askStop(int) { stopAsked = 1; }
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: frog_pg_cluster DIR [MAX_CONNECTIONS]\n");
        return 2;
    }
    if (std::string why = frogtest::PgServer::unavailableReason(); !why.empty()) {
        std::fprintf(stderr, "frog_pg_cluster: %s\n", why.c_str());
        return 3;
    }
    frogtest::PgServer pg(argv[1]);
    if (!pg.ok()) {
        std::fprintf(stderr, "frog_pg_cluster: no cluster\n%s\n", pg.logs().c_str());
        return 1;
    }
    if (argc > 2) {
        // A setting the start options do not carry: written beside the cluster's own, then a restart.
        std::ofstream(std::string(argv[1]) + "/pg/data/postgresql.auto.conf", std::ios::app)
            << "max_connections = " << std::atoi(argv[2]) << "\n";
        if (!pg.stopNow() || !pg.start()) {
            std::fprintf(stderr, "frog_pg_cluster: restart failed\n%s\n", pg.logs().c_str());
            return 1;
        }
    }
    pid_t parent = getppid();
    std::signal(SIGTERM, askStop);
    std::signal(SIGINT, askStop);
    std::printf("%s\n", pg.url().c_str());
    std::fflush(stdout);
    // Until told to stop, or until whoever started it goes away without saying so.
    while (!stopAsked && getppid() == parent) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}
