// The operator's moderation commands over an in-memory store: addresses and
// ranges, bulk removal, address bans, the audit and the suspects report.

#include "log.h"
#include "moderation/addressPrefix.h"
#include "operatorCommands.h"
#include "service.h"
#include "store/sqliteStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

using namespace frogrank;

namespace {

constexpr int64_t second = microsPerSecond;

TEST(AddressPrefix, rangesHoldTheAddressesInsideThemOnly) {
    struct Case {
        const char* prefix;
        const char* addr;
        bool inside;
    };
    for (auto c : std::vector<Case>{
             {"203.0.113.0/24", "203.0.113.7", true},
             {"203.0.113.0/24", "203.0.114.7", false},
             {"203.0.113.77/24", "203.0.113.1", true},  // host bits of the range do not matter
             {"203.0.113.7", "203.0.113.7", true},
             {"203.0.113.7", "203.0.113.8", false},
             {"203.0.113.0/24", "::ffff:203.0.113.9", true},  // IPv4-mapped is IPv4
             {"10.0.0.0/9", "10.127.255.255", true},
             {"10.0.0.0/9", "10.128.0.0", false},
             {"2001:db8::/64", "2001:db8::1", true},
             {"2001:db8::/64", "2001:db8:0:0:ffff:ffff:ffff:ffff", true},
             {"2001:db8::/64", "2001:db8:0:1::1", false},
             {"0.0.0.0/0", "198.51.100.1", true},
             {"0.0.0.0/0", "2001:db8::1", false},  // families never mix
             {"::/0", "203.0.113.7", false},
             {"0.0.0.0/0", "import", false},  // imported rows have no address
             {"0.0.0.0/0", "", false},
             {"0.0.0.0/0", "203.0.113.7\n", false},
         }) {
        auto prefix = AddressPrefix::parse(c.prefix);
        // An ASSERT, since the next line dereferences the result.
        ASSERT_TRUE(prefix) << c.prefix;
        EXPECT_EQ(prefix->contains(c.addr), c.inside) << c.prefix << " " << c.addr;
    }
}

// Parsing clears the host bits, lowers the hex digits and gives a lone IPv4 address the length
// /32, so one range has one spelling. The length must be plain digits within the family's size,
// with nothing before or after them.
TEST(AddressPrefix, canonicalTextAndRefusedSpellings) {
    EXPECT_EQ(AddressPrefix::parse("203.0.113.77/24")->text(), "203.0.113.0/24");
    EXPECT_EQ(AddressPrefix::parse("2001:DB8::5/64")->text(), "2001:db8::/64");
    EXPECT_EQ(AddressPrefix::parse("198.51.100.1")->text(), "198.51.100.1/32");
    for (const char* bad : {"", "banana", "1.2.3.4/33", "1.2.3.4/", "1.2.3.4/-1", "1.2.3.4/24x", "1.2.3.4//24",
                            "2001:db8::/129", "1.2.3", "1.2.3.4 /24", "/24", "1.2.3.4/+8"})
        EXPECT_FALSE(AddressPrefix::parse(bad)) << bad;
}

// Builds a write whose jump text is padded to three digits: 60 becomes "060", while 3403 stays as
// it is. The min() keeps the unsigned subtraction from wrapping around for texts longer than three
// digits.
ScoreWrite write(int32_t score, const std::string& name, int32_t jumps = 60) {
    std::string jump = std::to_string(jumps);
    return ScoreWrite{score, name, std::string(3 - std::min<size_t>(3, jump.size()), '0') + jump, jumps};
}

// A store with rows from several addresses, and the commands run as plain functions.
struct Moderation {
    // Each fixture opens its own in-memory database and creates the tables before a test adds
    // rows. EXPECT is used because a fatal assertion cannot return from a constructor.
    Moderation() {
        std::string error;
        store = SqliteStore::open(":memory:", error);
        EXPECT_TRUE(store && store->migrate()) << error;
    }
    void add(int32_t score, const std::string& name, const std::string& addr, int64_t at = 1'800'000'000 * second) {
        ASSERT_TRUE(store->add(write(score, name), at, addr));
    }
    // Exit code; output in `out`, complaints in `err`.
    int run(const std::string& command, std::vector<std::string> args) {
        // Calls the command in this process, with `input` as its standard input and `env` as its
        // environment. Both outputs are replaced on each run, so a test must check them before it
        // runs the next command.
        Config c;
        c.command = command;
        c.args = std::move(args);
        std::istringstream in(input);
        std::ostringstream o, e;
        int code = runOperatorCommand(c, *store, in, o, e, [this](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
        out = o.str();
        err = e.str();
        return code;
    }
    // Counts line ends, which equals the rows listed when each row is one line.
    size_t lines() const { return static_cast<size_t>(std::count(out.begin(), out.end(), '\n')); }

    std::unique_ptr<SqliteStore> store;
    // With both names set, SUDO_USER is the one the audit records. USER counts once a test erases
    // it, and --by goes before both.
    std::map<std::string, std::string> env{{"USER", "root"}, {"SUDO_USER", "alice"}};
    std::string input, out, err;
};

// Rows show the address, then score=name,jumps, where 060 is the default of write(). The IPv6 pair
// checks the /64 edge: Eve's address differs from Dee's in the fourth group, which still belongs
// to the first 64 bits, so only Dee is listed.
TEST(Moderation, listShowsTheAddressAndFiltersByRange) {
    Moderation m;
    m.add(90000, "Ann", "203.0.113.5");
    m.add(80000, "Bob", "203.0.113.9");
    m.add(70000, "Cid", "198.51.100.1");
    m.add(60000, "Dee", "2001:db8::1");
    m.add(50000, "Eve", "2001:db8:0:1::1");
    ASSERT_EQ(m.run("list", {}), 0) << m.err;
    EXPECT_EQ(m.lines(), 5u);
    EXPECT_NE(m.out.find("\t198.51.100.1\t70000=Cid,060\n"), std::string::npos) << m.out;

    ASSERT_EQ(m.run("list", {"--addr", "203.0.113.0/24"}), 0);
    EXPECT_EQ(m.lines(), 2u);
    EXPECT_NE(m.out.find("80000=Bob"), std::string::npos);
    EXPECT_EQ(m.out.find("Cid"), std::string::npos);

    ASSERT_EQ(m.run("list", {"--addr", "2001:db8::/64"}), 0);
    EXPECT_EQ(m.lines(), 1u);
    EXPECT_NE(m.out.find("60000=Dee"), std::string::npos) << m.out;

    // A range or limit that makes no sense ends with exit code 2.
    EXPECT_EQ(m.run("list", {"--addr", "203.0.113.0/99"}), 2);
    EXPECT_EQ(m.run("list", {"--limit", "0"}), 2);
}

TEST(Moderation, removeByAddressOrNameTakesEveryRowAndTheAuditSaysWhoDidIt) {
    Moderation m;
    // Ten rows each from .0, .1 and .2, so one /24 covers all thirty while no single address does.
    for (int i = 0; i < 30; ++i) m.add(61000 + i, "noname", "203.0.113." + std::to_string(i % 3));
    m.add(90000, "Ann", "198.51.100.1");
    m.add(80000, "Cheat", "198.51.100.2");
    m.add(81000, "Cheat", "198.51.100.3");

    ASSERT_EQ(m.run("remove", {"--addr", "203.0.113.0/24", "--by", "carol"}), 0) << m.err;
    EXPECT_EQ(m.out, "removed 30 entries\n");
    ASSERT_EQ(m.run("remove", {"--name", "Cheat"}), 0) << m.err;
    EXPECT_EQ(m.out, "removed 2 entries\n");
    EXPECT_EQ(m.store->entryCount(), 1);

    // The audit lists the newest note first, so the removal by name is read before the removal by
    // range. The first has no --by and falls back to alice.
    ASSERT_EQ(m.run("audit", {}), 0);
    std::istringstream notes(m.out);
    std::string newest, older;
    std::getline(notes, newest);
    std::getline(notes, older);
    EXPECT_NE(newest.find("\talice\tremove entries of name Cheat: 2 ("), std::string::npos) << newest;
    EXPECT_NE(older.find("\tcarol\tremove entries from 203.0.113.0/24: 30 ("), std::string::npos) << older;

    m.env.erase("SUDO_USER");
    ASSERT_EQ(m.run("remove", {"12345"}), 3);  // nothing there: partly done
    ASSERT_EQ(m.run("audit", {"--limit", "1"}), 0);
    // The 1 counts the IDs asked for, not rows removed: no row had this ID, yet the attempt is
    // noted.
    EXPECT_NE(m.out.find("\troot\tremove entries by ID: 1 (12345)"), std::string::npos) << m.out;

    EXPECT_EQ(m.run("remove", {"12x"}), 2);
    EXPECT_EQ(m.run("remove", {"--name", "Ann Lee"}), 2);  // not a stored name without --plain
    // Both refused commands left Ann's row in place.
    EXPECT_EQ(m.store->entryCount(), 1);
}

// Ann has a row on each board from the same address. With --level the list shows one line and the
// removal takes one row, which proves that the switch picks the board and does not add to it.
TEST(Moderation, levelBoardRowsAreListedAndRemovedToo) {
    Moderation m;
    ASSERT_TRUE(m.store->addLevelEntry(LevelEntry{"web7", "Ann", "75.5", 75.5}, 1'800'000'000 * second, "203.0.113.5"));
    ASSERT_TRUE(m.store->addLevelEntry(LevelEntry{"web6", "Bob", "80", 80}, 1'800'000'000 * second, "198.51.100.1"));
    m.add(90000, "Ann", "203.0.113.5");
    ASSERT_EQ(m.run("list", {"--level", "--addr", "203.0.113.5"}), 0);
    ASSERT_EQ(m.lines(), 1u);
    EXPECT_NE(m.out.find("\t203.0.113.5\tweb7\tAnn=75.5\n"), std::string::npos) << m.out;
    ASSERT_EQ(m.run("remove", {"--level", "--name", "Ann"}), 0) << m.err;
    EXPECT_EQ(m.out, "removed 1 level entries\n");
    EXPECT_EQ(m.store->levelEntryCount(), 1);
    EXPECT_EQ(m.store->entryCount(), 1);  // the score board is left alone
}

TEST(Moderation, anAddressBanRefusesWritesFromTheRangeUntilLifted) {
    Moderation m;
    int64_t now = 1'800'000'000 * second;
    // The clock is fixed, so time plays no part in the answers below.
    Service service(
        *m.store, [&] { return now; }, ServiceOptions{0, 1});
    ASSERT_TRUE(service.reload());
    // The form body decodes to 70000=Ann,060, with the score repeated in dataCHK.
    const std::string upload = "dataCHK=70000&dataWrite=70000%3DAnn%2C060";

    ASSERT_EQ(m.run("ban", {"--addr", "2001:db8::77/64"}), 0) << m.err;
    EXPECT_EQ(m.out, "banned address 2001:db8::/64\n");
    // The command was given the store, not the service, so the service is told to reload before it
    // is asked again. The same step follows the unban.
    service.apply(StoreChange{StoreChange::Kind::reload, {}});
    EXPECT_EQ(service.writeScore(upload, "2001:db8::1234").status, 403);
    EXPECT_EQ(service.levelEntry("web7", "Ann=75.5", "2001:db8::1").status, 403);
    // The third group is 1 here, which puts this address outside the banned /64.
    EXPECT_EQ(service.writeScore(upload, "2001:db8:1::1").body, "good");
    EXPECT_EQ(service.writeScore(upload, "203.0.113.5").body, "good");

    ASSERT_EQ(m.run("bans", {}), 0);
    EXPECT_EQ(m.out, "addr 2001:db8::/64\n");
    ASSERT_EQ(m.run("unban", {"--addr", "2001:db8::/64"}), 0);
    service.apply(StoreChange{StoreChange::Kind::reload, {}});
    EXPECT_EQ(service.writeScore(upload, "2001:db8::1234").body, "good");
    // Lifting a ban that is no longer there gives 3, the code also used for removing a missing ID.
    EXPECT_EQ(m.run("unban", {"--addr", "2001:db8::/64"}), 3);
    ASSERT_EQ(m.run("audit", {}), 0);
    EXPECT_NE(m.out.find("alice\tunban address 2001:db8::/64\n"), std::string::npos) << m.out;
    // The tab before "ban" matters: without it this search would also match the "unban" note.
    EXPECT_NE(m.out.find("alice\tban address 2001:db8::/64\n"), std::string::npos) << m.out;
}

// Two separate signs are tested: a score close to what its jumps allow, and many uploads in a
// short time. With 50 jumps the ceiling is 364,005, so 360,000 is about 99% of it and is reported,
// while 300,000 is about 82% and is not.
TEST(Moderation, suspectsPointAtScoresNearTheCeilingAndBurstsOfUploads) {
    Moderation m;
    int64_t t = 1'800'000'000 * second;
    // J = 50 allows at most 364,005 points.
    ASSERT_TRUE(m.store->add(write(360000, "Forged", 50), t, "198.51.100.1"));
    ASSERT_TRUE(m.store->add(write(300000, "Good", 50), t, "198.51.100.2"));
    // One request put this at rank 1: just under the ceiling of the longest run the game can count.
    ASSERT_TRUE(m.store->add(write(2146430880, "forged1", 3403), t, "198.51.100.4"));
    // A flood of noname from one address in two minutes, and the same name spread over days.
    for (int i = 0; i < 12; ++i) m.add(61000 + i, "noname", "203.0.113.9", t + i * 10 * second);
    // Twelve uploads again, from one address and under one name, but a day apart. The flood above
    // fits its twelve into 110 seconds, so the pace makes the difference, not the number.
    for (int i = 0; i < 12; ++i) m.add(62000 + i, "Steady", "198.51.100.3", t + i * 86400 * second);

    ASSERT_EQ(m.run("suspects", {}), 0) << m.err;
    EXPECT_NE(m.out.find("360000=Forged,050\tceiling 364005\n"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("\t198.51.100.4\t2146430880=forged1,3403\tceiling "), std::string::npos) << m.out;
    // Checks for absent names use just the text before this heading, because the list after it is
    // chosen by other rules.
    const std::string pointed = m.out.substr(0, m.out.find("# the highest scores whose recording"));
    // The search tells upper from lower case, so the two names do not match each other.
    EXPECT_LT(pointed.find("forged1"), pointed.find("Forged")) << "highest score first";
    EXPECT_EQ(pointed.find("=Good"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("addr 203.0.113.9\t12 uploads from "), std::string::npos) << m.out;
    EXPECT_EQ(m.out.find("name noname"), std::string::npos) << "noname is many players";
    EXPECT_EQ(pointed.find("Steady"), std::string::npos) << m.out;
}

TEST(Moderation, suspectsSeeAFloodSpreadOverManyAddressesByItsPrefixAndItsShareOfTheBoard) {
    Moderation m;
    // 720 fake entries this week within ten minutes: 360 from 60 addresses of one /24 (six each) and 360 from
    // 360 /64s of one /48 (one each), so no address reaches ten; their scores interleave, so each flood holds
    // half of the board's 300 places.
    int64_t t = std::max(weekStart(nowMicros()), nowMicros() - 10 * 60 * second);  // all in this week
    // IPv4 rows take the even scores and IPv6 rows the odd ones, from 70000 to 70719. The best 300
    // are 70420 to 70719, which gives each flood 150 places.
    for (int i = 0; i < 360; ++i) {
        m.add(70000 + 2 * i, "v4-" + std::to_string(i), "198.51.100." + std::to_string(i % 60 + 1), t + i * second);
        char v6[64];
        // The counter is printed in hex as the fourth group, so each row has its own /64 within
        // 2001:db8:5::/48.
        std::snprintf(v6, sizeof v6, "2001:db8:5:%x::1", i);
        m.add(70001 + 2 * i, "v6-" + std::to_string(i), v6, t + i * second);
    }
    ASSERT_EQ(m.run("suspects", {}), 0) << m.err;
    EXPECT_NE(m.out.find("prefix 198.51.100.0/24\t360 uploads from "), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("prefix 2001:db8:5::/48\t360 uploads from "), std::string::npos) << m.out;
    for (const char* prefix : {"prefix 198.51.100.0/24\t", "prefix 2001:db8:5::/48\t"}) {
        // Cuts out the one report line of this prefix, so the share found below cannot belong to
        // the other flood.
        std::string line = m.out.substr(m.out.find(prefix));
        line = line.substr(0, line.find('\n'));
        EXPECT_NE(line.find("\t150 of 300 places (50%)"), std::string::npos) << line;
    }
    // The tab ends the address, otherwise .10 to .19 would match as well.
    EXPECT_EQ(m.out.find("addr 198.51.100.1\t"), std::string::npos) << "six uploads is no burst for one address";
}

// One line can be read and one cannot, so the import is partly done and ends with 3. The audit
// counts the single entry that was stored.
TEST(Moderation, importIsAudited) {
    Moderation m;
    m.input = "70000=Ann,060\nnonsense\n";
    EXPECT_EQ(m.run("import", {"--by", "dave"}), 3);
    ASSERT_EQ(m.run("audit", {}), 0);
    EXPECT_NE(m.out.find("\tdave\timport 1 entries\n"), std::string::npos) << m.out;
}

}  // namespace
