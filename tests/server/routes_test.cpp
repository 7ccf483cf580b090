/*
 * Runs requests through the router with a real service over an in-memory store, and checks the
 * status and whether the request is said to wait on the store. The table covers score writes and
 * reads, level entries, health paths and unknown paths. Its rows share one service, so the single
 * score written by the first row is what the closing read must return.
 */
#include "routes.h"
#include "log.h"
#include "store/sqliteStore.h"

#include <gtest/gtest.h>

using namespace frogrank;

TEST(Router, sendsEachRequestToItsHandlerAndRefusesWrongMethodsAndBodies) {
    std::string error;
    auto store = SqliteStore::open(":memory:", error);
    ASSERT_TRUE(store && store->migrate()) << error;
    Service service(*store, nowMicros, ServiceOptions{0, 1});
    ASSERT_TRUE(service.reload());
    // Readiness starts out as "not checked yet", so without this call the /readyz row would not
    // get 200.
    service.checkStore();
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
    // The content type is matched without regard to case and without its parameters, but as a
    // whole: "; charset=UTF-8" passes, while one extra letter at the end gives 415. Waiting goes
    // by path, not by outcome: a wrong method on the write path and the unknown web9.php still
    // count as waiting.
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
        HttpRequest req{c.method, std::string(c.path) + "?" + c.query, c.path, c.query, c.body, "10.0.0.1", c.type, "",
                        ""};
        // Asked before handling, since the answer has to be known from the request alone.
        EXPECT_EQ(router.waitsOnStore(req), c.waits);
        EXPECT_EQ(router.handle(req).status, c.status);
    }
    HttpRequest read{
        "POST", "/app/padrank/R_padrank.php", "/app/padrank/R_padrank.php", "", "dataRead=read", "10.0.0.1", form, "",
        ""};
    EXPECT_EQ(router.handle(read).body, "70000=Ann,060\n");
}
