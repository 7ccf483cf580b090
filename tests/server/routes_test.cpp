/*
 * Drives a Router by hand-built requests, with no network in between, and checks the status it
 * answers, whether it says a request waits on the store, and which route it names for the metrics.
 * Both tests build a ReadyService first, then put a Router over its Service and run a table of
 * cases through that one router. In the first test the cases share the store, so the score written
 * by the first row is what the read after the loop finds.
 */
#include "routes.h"
#include "log.h"
#include "store/sqliteStore.h"

#include <gtest/gtest.h>

using namespace frogrank;

namespace {

// A service over an empty in-memory store, ready and without rate limits.
struct ReadyService {
    // A constructor cannot hold gtest's ASSERT macros, so a failed open leaves `service` null and
    // each test must assert on it before use.
    ReadyService() {
        std::string error;
        store = SqliteStore::open(":memory:", error);
        if (!store || !store->migrate()) {
            ADD_FAILURE() << error;
            return;
        }
        service = std::make_unique<Service>(*store, nowMicros, ServiceOptions{0, 1});
        EXPECT_TRUE(service->reload());
        // Readiness starts out as not checked, so without this check the /readyz row would not get
        // its 200.
        service->checkStore();
    }
    // Declared before `service`, which is built on a reference to the store, so that the store is
    // destroyed after it.
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<Service> service;
};

}  // namespace

TEST(Router, sendsEachRequestToItsHandlerAndRefusesWrongMethodsAndBodies) {
    ReadyService ready;
    ASSERT_TRUE(ready.service);
    Service& service = *ready.service;
    Config config;
    Router router(service, config);

    const std::string form = "application/x-www-form-urlencoded";
    struct Case {
        const char* method;
        const char* path;
        const char* query;
        std::string type;
        const char* body;
        int status;
        bool waits;
    };
    // A request's `waits` goes by its path and not by its outcome: a GET of W_padrank.php ends in
    // 405 and web9.php in 404, yet both count as waiting on the store.
    for (const auto& c : std::initializer_list<Case>{
             {"POST", "/app/padrank/W_padrank.php", "", form, "dataCHK=70000&dataWrite=70000%3DAnn%2C060", 200, true},
             {"POST", "/app/padrank/R_padrank.php", "", form, "dataRead=readBest", 200, false},
             {"POST", "/app/padrank/R_padrank.php", "", "text/plain", "dataRead=readBest", 415, false},
             {"POST", "/app/padrank/R_padrank.php", "", "Application/X-WWW-Form-Urlencoded", "dataRead=readBest", 200,
              false},
             {"POST", "/app/padrank/R_padrank.php", "", "application/x-www-form-urlencoded ; charset=UTF-8",
              "dataRead=readBest", 200, false},
             {"POST", "/app/padrank/R_padrank.php", "", "application/x-www-form-urlencodedx", "dataRead=readBest", 415,
              false},
             {"GET", "/app/padrank/W_padrank.php", "", "", "", 405, true},
             {"GET", "/app/qorv/web6.php", "Ann=75.5", "", "", 200, true},
             {"POST", "/app/qorv/web6.php", "Ann=75.5", form, "", 405, true},
             {"GET", "/app/qorv/web9.php", "Ann=75.5", "", "", 404, true},
             {"GET", "/healthz", "", "", "", 200, false},
             {"GET", "/readyz", "", "", "", 200, false},
             {"GET", "/livez", "", "", "", 200, false},
             {"GET", "/index.html", "", "", "", 404, false}}) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        // The fields are filled by position: the full target with its query comes before the bare
        // path and the query alone. A case without a query still gets the "?", as in "/healthz?".
        HttpRequest req{c.method, std::string(c.path) + "?" + c.query, c.path, c.query, c.body, "10.0.0.1", c.type, "",
                        ""};
        EXPECT_EQ(router.waitsOnStore(req), c.waits);
        EXPECT_EQ(router.handle(req).status, c.status);
    }
    HttpRequest read{
        "POST", "/app/padrank/R_padrank.php", "/app/padrank/R_padrank.php", "", "dataRead=read", "10.0.0.1", form, "",
        ""};
    // %3D and %2C in the first row's body were decoded once, to "70000=Ann,060".
    EXPECT_EQ(router.handle(read).body, "70000=Ann,060\n");
}

// The metrics count a request under the route that answered it: the game's paths on the metrics port and a
// level folder path that names no script are answered by no route.
TEST(Router, countsEachRequestUnderTheRouteThatAnswersIt) {
    ReadyService ready;
    ASSERT_TRUE(ready.service);
    Config config;
    Metrics metrics;
    Router router(*ready.service, config, &metrics);
    struct Case {
        bool internal;
        const char* method;
        const char* path;
        int status;
        Route route;
    };
    // The status does not decide the route: web9.php gets 404 but still counts as a level request,
    // while boards/web6.php gets 404 under `other`.
    for (const auto& c : std::initializer_list<Case>{{true, "POST", "/app/padrank/W_padrank.php", 404, Route::other},
                                                     {true, "GET", "/app/qorv/web6.php", 404, Route::other},
                                                     {true, "GET", "/livez", 200, Route::health},
                                                     {true, "GET", "/metrics", 200, Route::metrics},
                                                     {false, "GET", "/metrics", 404, Route::other},
                                                     {false, "GET", "/app/qorv/boards/web6.php", 404, Route::other},
                                                     {false, "GET", "/app/qorv/web9.php", 404, Route::level}}) {
        SCOPED_TRACE(std::string(c.internal ? "metrics port " : "game port ") + c.method + " " + c.path);
        HttpRequest req{c.method, c.path, c.path, "", "", "10.0.0.1", "application/x-www-form-urlencoded", "", ""};
        // Set by name after the positional fields; it alone makes /metrics answer 200 in one row
        // and 404 in another.
        req.internal = c.internal;
        EXPECT_EQ(router.handle(req).status, c.status);
        EXPECT_EQ(router.routeOf(req), c.route);
    }
}
