// Posts one upload body at a steady rate for a while and reports the replies' latency (p50, p99, max) and
// statuses as one JSON line. Loopback only; stops by itself.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// usage: paced_upload PORT BODY_FILE [PER_SECOND] [SECONDS]
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: paced_upload PORT BODY_FILE [PER_SECOND] [SECONDS]\n", stderr);
        return 2;
    }
    int port = std::atoi(argv[1]);
    std::ifstream in(argv[2]);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string body = ss.str();
    double rate = argc > 3 ? std::atof(argv[3]) : 100;
    double seconds = argc > 4 ? std::atof(argv[4]) : 10;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    const long long total = static_cast<long long>(rate * seconds);
    std::atomic<long long> next{0};
    std::mutex m;
    std::vector<double> millis;
    std::map<int, int> statuses;
    std::vector<std::thread> senders;
    for (int t = 0; t < 32; ++t)
        senders.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(10);
            for (long long k; (k = next.fetch_add(1)) < total;) {
                // Each upload leaves at its own moment on the schedule, late ones at once.
                auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(k / rate));
                std::this_thread::sleep_until(due);
                auto sent = Clock::now();
                auto r = client.Post("/app/padrank/W_padrank.php", body, "application/x-www-form-urlencoded");
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                std::lock_guard lock(m);
                millis.push_back(ms);
                ++statuses[r ? r->status : 0];
            }
        });
    for (auto& t : senders) t.join();
    std::sort(millis.begin(), millis.end());
    auto at = [&](double q) {
        return millis.empty() ? 0.0 : millis[std::min(millis.size() - 1, static_cast<size_t>(q * millis.size()))];
    };
    std::printf("{\"uploads\":%zu,\"per_second\":%.0f,\"p50_ms\":%.1f,\"p99_ms\":%.1f,\"max_ms\":%.1f,\"statuses\":{",
                millis.size(), rate, at(0.5), at(0.99), millis.empty() ? 0.0 : millis.back());
    bool first = true;
    for (auto [s, n] : statuses) std::printf("%s\"%d\":%d", first ? "" : ",", s, n), first = false;
    std::printf("}}\n");
    return 0;
}
