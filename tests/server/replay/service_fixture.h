/*
 * Builds upload forms and a complete ranking service for tests. Fixture opens or borrows a store,
 * starts a pool on the chosen content, joins both in a Service and loads the board, so a test can
 * write and read at once. The service calls back into the fixture for the time and its metrics.
 */
#pragma once
// A ranking service over an in-memory store with a real replay pool, and the upload bodies it is sent.
#include "replay/replayPool.h"
#include "service.h"
#include "store/sqliteStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

#include "played_round.h"

namespace frogrank::test {

// Puts the same score in both fields; "%3D" and "%2C" are "=" and ",". The name goes in unescaped,
// so pass only form-safe ones. An empty field leaves dataReplay out altogether.
inline std::string body(const std::string& score, const std::string& name, const std::string& jump,
                        const std::string& field) {
    std::string b = "dataCHK=" + score + "&dataWrite=" + score + "%3D" + name + "%2C" + jump;
    return field.empty() ? b : b + "&dataReplay=" + field;
}
// Always claims 051; a round with another number of landings needs body.
inline std::string bodyOf(const replaytest::Upload& u, const std::string& name = "Ann") {
    return body(u.nowScore, name, "051", u.form.at("dataReplay"));
}
inline std::string plusOne(const std::string& score) { return std::to_string(std::stoll(score) + 1); }

// A service over an in-memory store (or another fixture's) with its own replay pool, its clock where a test
// puts it.
struct Fixture {
    struct Setup {
        bool verifiedOnly = false;
        replay::Limits limits{};
        std::string content = FROG_CONTENT_DIR;
        std::string sets{};
        const TicketDesk* tickets = nullptr;
        std::optional<int32_t> holdAbove{};
        Store* sharedStore = nullptr;  // another instance's
    };
    explicit Fixture(bool verifiedOnly = false, replay::Limits limits = {}, std::string content = FROG_CONTENT_DIR,
                     std::string sets = "")
        : Fixture(Setup{verifiedOnly, limits, std::move(content), std::move(sets)}) {}
    explicit Fixture(Setup s) {
        std::string error;
        if (!s.sharedStore) {
            own = SqliteStore::open(":memory:", error);
            EXPECT_TRUE(own && own->migrate()) << error;
        }
        store = s.sharedStore ? s.sharedStore : own.get();
        ReplayPool::Options po;
        po.threads = 2;
        po.limits = s.limits;
        po.contentDir = std::move(s.content);
        po.contentSets = std::move(s.sets);
        // No wait between rescans, so a set added during a test is seen by the next upload that
        // needs it.
        po.rescanSets = std::chrono::milliseconds(0);
        pool = std::make_unique<ReplayPool>(po);
        ServiceOptions so{0, 1, &metrics, s.verifiedOnly, pool.get()};
        so.tickets = s.tickets;
        so.holdAbove = s.holdAbove;
        // The lambda reads `now` through `this` at each call, so assigning `now` moves the
        // service's clock.
        service = std::make_unique<Service>(
            *store, [this] { return now.load(); }, so);
        EXPECT_TRUE(service->reload());
    }
    Metrics metrics;
    Reply write(const std::string& b) { return service->writeScore(b, "10.0.0.1"); }
    std::string read() { return service->readScores("dataRead=readBest").body; }
    std::atomic<int64_t> now{int64_t{1'797'811'200} * microsPerSecond};
    std::unique_ptr<SqliteStore> own;
    Store* store = nullptr;
    std::unique_ptr<ReplayPool> pool;
    // Declared last so it is destroyed first, while the pool, store, clock and metrics it uses
    // still exist.
    std::unique_ptr<Service> service;
};

}  // namespace frogrank::test
