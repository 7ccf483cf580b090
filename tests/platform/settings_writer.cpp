// Writes settings forever, reporting each finished write on stdout, until it is killed.
#include <cstdio>
#include <string>

#include "engine/platform/sqlite/sqlite_settings.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    engine::SqliteSettings store(argv[1]);
    if (!store.ok()) return 1;
    for (int i = 0;; ++i) {
        std::string key = "k" + std::to_string(i);
        switch (i % 3) {
            case 0: store.setInt(key, i); break;
            case 1: store.setFloat(key, static_cast<float>(i) * 0.5f); break;
            default: store.setString(key, "v" + std::to_string(i)); break;
        }
        // Reported only after write() returned, so every reported key must survive the kill.
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}
