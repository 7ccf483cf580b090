/*
 * Checks the server's pure parsing and address logic, with no server, socket or database
 * connection. Settings go in as an argument list plus a lookup function standing in for the
 * environment, so no test depends on the variables of the machine it runs on. The same trusted
 * proxies that parsing splits out of a comma list are what the address tests then match against a
 * peer. The notice tests feed text straight to the parser. Bad input is expected to come back as
 * an empty result.
 */
#include "config.h"
#include "clientAddress.h"
#include "store/postgresStore.h"

#include <gtest/gtest.h>

#include <map>

using namespace frogrank;

TEST(parseConfig, flagsWinOverEnvironmentAndCommandsKeepTheirArguments) {
    std::map<std::string, std::string> env{{"FROG_RANK_PORT", "9000"},
                                           {"FROG_RANK_DB", "postgresql://db/rank"},
                                           {"FROG_RANK_TRUST_PROXY", "10.0.0.5,10.0.0.6"}};
    // Null means the variable is unset. Testing count first keeps operator[] from adding an empty
    // entry, and the pointer returned stays good only while env is left unchanged.
    auto lookup = [&](const char* name) { return env.count(name) ? env[name].c_str() : nullptr; };
    // Port is set twice, so 9100 from the flag must beat 9000 from the environment. It is taken
    // out although it follows the command, while --name and --limit pass through in order.
    auto parsed = parseConfig({"list", "--port=9100", "--name", "Ann", "--limit", "5"}, lookup);
    ASSERT_TRUE(parsed.config) << parsed.error;
    EXPECT_EQ(parsed.config->command, "list");
    EXPECT_EQ(parsed.config->port, 9100);
    EXPECT_EQ(parsed.config->database, "postgresql://db/rank");
    EXPECT_EQ(parsed.config->trustedProxies, (std::vector<std::string>{"10.0.0.5", "10.0.0.6"}));
    EXPECT_EQ(parsed.config->args, (std::vector<std::string>{"--name", "Ann", "--limit", "5"}));

    // In turn: a port that is no number, an unknown flag, a flag without its value, an unknown
    // command. The first element spells out its type because the range's type is deduced from it.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"--port", "http"}, {"--bogus"}, {"--threads"}, {"dance"}}) {
        SCOPED_TRACE(bad[0]);
        EXPECT_FALSE(parseConfig(bad, lookup).config);
    }
}

TEST(parseConfig, aPrefixHasFiveAddressesWorthOfWritesUnlessToldOtherwise) {
    auto none = [](const char*) -> const char* { return nullptr; };
    struct Case {
        std::vector<std::string> args;
        double rate, burst;
    };
    // Per-address values of 6 and 2 become 30 and 10, five times each. A zero rate stays zero and
    // leaves the burst at 30, and an explicit prefix value wins over the derived one.
    for (const auto& c : std::vector<Case>{{{}, 60, 30},
                                           {{"--write-rate", "6", "--write-burst", "2"}, 30, 10},
                                           {{"--write-rate", "0"}, 0, 30},
                                           {{"--write-rate", "0", "--prefix-write-rate", "100"}, 100, 30},
                                           {{"--prefix-write-burst", "3"}, 60, 3}}) {
        auto parsed = parseConfig(c.args, none);
        ASSERT_TRUE(parsed.config) << parsed.error;
        // Dereferenced unchecked: a successful parse must leave both values set, even with no
        // arguments.
        EXPECT_EQ(*parsed.config->prefixWritesPerMinute, c.rate);
        EXPECT_EQ(*parsed.config->prefixWriteBurst, c.burst);
    }
}

TEST(parseConfig, readsTheMetricsAddressWithItsPort) {
    auto none = [](const char*) -> const char* { return nullptr; };
    struct Case {
        const char* value;
        const char* host;
        int port;
    };
    // The brackets only separate an IPv6 host from its port and are dropped; port 0 is accepted.
    for (auto c : std::initializer_list<Case>{{"127.0.0.1:9100", "127.0.0.1", 9100}, {"[::1]:0", "::1", 0}}) {
        SCOPED_TRACE(c.value);
        auto parsed = parseConfig({"--metrics-listen", c.value}, none);
        ASSERT_TRUE(parsed.config) << parsed.error;
        EXPECT_EQ(parsed.config->metricsListen, c.host);
        EXPECT_EQ(parsed.config->metricsPort, c.port);
    }
    // Host and port are both required, and 65536 is one past the largest port.
    for (const char* bad : {"9100", ":9100", "127.0.0.1:", "127.0.0.1:65536", "[::1:9100", "127.0.0.1:91x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseConfig({"--metrics-listen", bad}, none).config);
    }
    EXPECT_EQ(parseConfig({}, none).config->metricsListen, "");
}

TEST(clientAddress, believesForwardedForOnlyFromATrustedProxy) {
    std::vector<std::string> proxies{"10.0.0.5", "2001:DB8::5"};
    // The last entry counts, being the one the trusted proxy appended; earlier ones may be
    // whatever the client sent.
    EXPECT_EQ(clientAddress("10.0.0.5", "1.2.3.4, 5.6.7.8", proxies), "5.6.7.8");
    EXPECT_EQ(clientAddress("9.9.9.9", "1.2.3.4", proxies), "9.9.9.9");
    EXPECT_EQ(clientAddress("10.0.0.5", "", proxies), "10.0.0.5");
    // However the socket spells the proxy's address.
    EXPECT_EQ(clientAddress("::ffff:10.0.0.5", "1.2.3.4", proxies), "1.2.3.4");
    EXPECT_EQ(clientAddress("2001:db8:0::5", "1.2.3.4", proxies), "1.2.3.4");
    // An unlisted peer comes back exactly as spelled, mapped prefix included.
    EXPECT_EQ(clientAddress("::ffff:10.0.0.6", "1.2.3.4", proxies), "::ffff:10.0.0.6");
}

TEST(proxyNeverMatches, namesProxiesTheListeningSocketCanNeverSee) {
    struct Case {
        const char* proxy;
        const char* listen;
        bool never;
    };
    // An IPv4 listener never sees an IPv6 peer, but a mapped address still counts as IPv4. Host
    // names and ranges never match, since single addresses are compared.
    for (auto c : std::initializer_list<Case>{{"127.0.0.1", "127.0.0.1", false},
                                              {"127.0.0.1", "::", false},  // shown IPv4-mapped
                                              {"127.0.0.1", "0.0.0.0", false},
                                              {"::1", "::", false},
                                              {"::1", "127.0.0.1", true},
                                              {"::1", "0.0.0.0", true},
                                              {"10.0.0.5", "::1", true},
                                              {"::ffff:10.0.0.5", "0.0.0.0", false},
                                              {"nginx.internal", "::", true},
                                              {"10.0.0.0/8", "0.0.0.0", true}}) {
        SCOPED_TRACE(std::string(c.proxy) + " on " + c.listen);
        // The result is a text, empty when the proxy could match.
        EXPECT_EQ(!proxyNeverMatches(c.proxy, c.listen).empty(), c.never);
    }
}

TEST(PostgresStore, readsTheNoticesItSends) {
    // The jump text keeps its leading zero and the plus in the name is not decoded.
    auto added = PostgresStore::parseNotice("a|42|1797811200000000|58973|053|Ann+Lee");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->kind, StoreChange::Kind::added);
    EXPECT_EQ(added->entry.id, 42);
    EXPECT_EQ(added->entry.score, 58973);
    EXPECT_EQ(added->entry.jumpText, "053");
    EXPECT_EQ(added->entry.name, "Ann+Lee");
    EXPECT_EQ(PostgresStore::parseNotice("reload")->kind, StoreChange::Kind::reload);
    EXPECT_FALSE(PostgresStore::parseNotice("a|x|1|2|053|Ann"));
    EXPECT_FALSE(PostgresStore::parseNotice("hello"));
}
