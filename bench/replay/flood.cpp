// Uploads that keep the replay threads busy beside ordinary writes, against frog-rank on loopback, and the
// latencies each kind of request saw, as one JSON line. Loopback only; stops by itself.
//
//   flood PORT --uploaders N --writers W --seconds S [--hostile 1]
//     N uploaders post a long recording (long_recording.h) again and again, each as a player of its own
//     (X-Forwarded-For; run frog-rank with --trust-proxy 127.0.0.1), while W writers post ordinary writes.
//     An uploader turned away waits the Retry-After it is given; with --hostile 1 it posts again at once,
//     which makes the flood one of requests as much as of replays.
//   flood PORT --once N
//     N writers post one ordinary write each, all at once (the database frozen: how long each waited).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "long_recording.h"
#include "score_form.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* writePath = "/app/padrank/W_padrank.php";

// "count", "p50_ms", "p99_ms", "max_ms" of some latencies, as JSON fields.
std::string spread(std::vector<double> millis) {
    std::sort(millis.begin(), millis.end());
    auto at = [&](double q) {
        return millis.empty() ? 0.0 : millis[std::min(millis.size() - 1, static_cast<size_t>(q * millis.size()))];
    };
    char text[160];
    std::snprintf(text, sizeof text, "\"count\":%zu,\"p50_ms\":%.1f,\"p99_ms\":%.1f,\"max_ms\":%.1f", millis.size(),
                  at(0.5), at(0.99), millis.empty() ? 0.0 : millis.back());
    return text;
}

// The latencies of one kind of request, in all and by status.
struct Tally {
    std::mutex mutex;
    std::vector<double> millis;
    std::map<int, std::vector<double>> byStatus;
    void add(double ms, int status) {
        std::lock_guard lock(mutex);
        millis.push_back(ms);
        byStatus[status].push_back(ms);
    }
    std::string json() {
        std::lock_guard lock(mutex);
        std::string out = "{" + spread(millis) + ",\"statuses\":{";
        bool first = true;
        for (const auto& [s, ms] : byStatus) {
            out += (first ? "\"" : ",\"") + std::to_string(s) + "\":{" + spread(ms) + "}";
            first = false;
        }
        return out + "}}";
    }
};

struct Answer {
    int status = 0;  // 0: no answer
    double millis = 0;
    int retryAfter = 0;
};

Answer post(httplib::Client& client, const std::string& body, const httplib::Headers& headers) {
    auto sent = Clock::now();
    auto res = client.Post(writePath, headers, body, "application/x-www-form-urlencoded");
    return {res ? res->status : 0, std::chrono::duration<double, std::milli>(Clock::now() - sent).count(),
            res ? std::atoi(res->get_header_value("Retry-After").c_str()) : 0};
}

httplib::Client clientFor(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    return client;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: flood PORT --uploaders N --writers W --seconds S | flood PORT --once N\n", stderr);
        return 2;
    }
    int port = std::atoi(argv[1]);
    int uploaders = 0, writers = 0, once = 0, hostile = 0;
    double seconds = 5;
    for (int k = 2; k + 1 < argc; k += 2) {
        std::string flag = argv[k];
        if (flag == "--uploaders") uploaders = std::atoi(argv[k + 1]);
        else if (flag == "--writers") writers = std::atoi(argv[k + 1]);
        else if (flag == "--seconds") seconds = std::atof(argv[k + 1]);
        else if (flag == "--once") once = std::atoi(argv[k + 1]);
        else if (flag == "--hostile") hostile = std::atoi(argv[k + 1]);
    }
    Tally writes, uploads;
    std::atomic<int> names{0};
    std::vector<std::thread> threads;
    if (once) {
        for (int k = 0; k < once; ++k)
            threads.emplace_back([&, k] {
                auto client = clientFor(port);
                Answer a = post(client, frogtest::writeForm(61000, "once" + std::to_string(k), "060"), {});
                writes.add(a.millis, a.status);
            });
        for (auto& t : threads) t.join();
        std::printf("{\"writers\":%d,\"writes\":%s}\n", once, writes.json().c_str());
        return 0;
    }
    const std::string upload = frogtest::writeForm(61000, "flood", "050") +
                               "&dataReplay=" + frogtest::longRecordingField();
    const auto until = Clock::now() +
                       std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (int k = 0; k < uploaders; ++k)
        threads.emplace_back([&, k] {
            auto client = clientFor(port);
            httplib::Headers player{
                {"X-Forwarded-For", "10." + std::to_string(k / 250) + "." + std::to_string(k % 250) + ".7"}};
            while (Clock::now() < until) {
                Answer a = post(client, upload, player);
                uploads.add(a.millis, a.status);
                if (!hostile && a.retryAfter > 0) {
                    // A pause longer than the server keeps an idle connection: start afresh after it.
                    client.stop();
                    std::this_thread::sleep_until(std::min(until, Clock::now() + std::chrono::seconds(a.retryAfter)));
                }
            }
        });
    for (int k = 0; k < writers; ++k)
        threads.emplace_back([&] {
            auto client = clientFor(port);
            while (Clock::now() < until) {
                Answer a = post(client, frogtest::writeForm(61000, "w" + std::to_string(names++), "060"), {});
                writes.add(a.millis, a.status);
            }
        });
    for (auto& t : threads) t.join();
    std::printf("{\"uploaders\":%d,\"hostile\":%s,\"writers\":%d,\"seconds\":%.0f,\"writes\":%s,\"uploads\":%s}\n",
                uploaders, hostile ? "true" : "false", writers, seconds, writes.json().c_str(), uploads.json().c_str());
    return 0;
}
