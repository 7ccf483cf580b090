/*
 * Sends uploads, most with a recording, through the service's write path and checks what is
 * stored, ranked, counted and served for watching. playAndUpload makes a round, body or bodyOf
 * turns it into a form, and the Fixture's service has its pool replay the recording before the
 * entry is accepted. Results are read back through the boards, the store, the pool's counters and
 * the operator commands. Rounds A and B are shared between tests, while each Fixture here has a
 * fresh in-memory store, so entries and counts start from zero.
 */
#include "config.h"
#include "operatorCommands.h"
#include "replay/replayPool.h"
#include "service.h"
#include "store/sqliteStore.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "played_round.h"
#include "score_form.h"
#include "service_fixture.h"
#include "tests/support/temp_dir.h"

using namespace frogrank;
using namespace frogrank::test;
using frogtest::formValue;

namespace {

// Played once, on first use, then kept for the whole run because several tests need the same
// upload. It is handed out as const, so a test that wants an altered recording builds a new one
// from rawOf.
const replaytest::Upload& roundA() {
    static const replaytest::Upload u = replaytest::playAndUpload(7, 51);
    return u;
}
// Another seed and 52 landings instead of 51, so this recording does not fit what round A claims.
const replaytest::Upload& roundB() {
    static const replaytest::Upload u = replaytest::playAndUpload(11, 52);
    return u;
}

// The content the kept recordings were made with, kept beside them.
const std::string kKeptContent = std::string(FROG_RECORDINGS_DIR) + "/content-1a0f6a1adaa8aaeb";

// A copy of that content with editor values changed, as a later build ships it.
struct Edit {
    // Relative to the scenes folder; `from` has to occur in that file exactly as written, spaces
    // included.
    const char* file;
    const char* from;
    const char* to;
};
// Replaces only the first match of each edit. It returns void because ASSERT_NE requires that; a
// text that is not found ends this function with a fatal failure, since unchanged content would
// make the tests that rely on a difference meaningless.
void copyContent(const std::filesystem::path& to, std::initializer_list<Edit> edits = {}) {
    std::filesystem::create_directories(to);
    std::filesystem::copy(kKeptContent + "/scenes", to / "scenes");
    for (const Edit& e : edits) {
        std::filesystem::path file = to / "scenes" / e.file;
        std::ifstream in(file);
        // The whole text is in memory before the ofstream below truncates the same path.
        std::string text((std::istreambuf_iterator<char>(in)), {});
        size_t at = text.find(e.from);
        ASSERT_NE(at, std::string::npos) << e.from;
        text.replace(at, std::string(e.from).size(), e.to);
        std::ofstream(file) << text;
    }
}

}  // namespace

// A build changes a value the round reads; phones keep the old page for a while. The server holds both
// builds' content, so the old recordings still verify, each played with its own.
TEST(replayedWrite, aRecordingMadeBeforeAContentChangeVerifiesAfterItWithItsOwnContent) {
    // "before" lies under sets, where the pool looks for other builds' content, while "now" stays
    // outside and is given to the server as its own content.
    frogtest::TempDir tmp("frog-sets");
    copyContent(tmp / "sets" / "before");
    // The comma after 4 ties the match to that whole value; without it a value such as 4.5 would
    // match too.
    copyContent(tmp / "now", {{"round_field.json", "\"stateSpeed\": 4,", "\"stateSpeed\": 4.01,"},
                              {"title_bonus.json", "\"halfHeight\": 0.21", "\"halfHeight\": 0.22"}});
    // Each round is played with the content its page would have had: seed 7 with the old values,
    // seed 11 with the new ones.
    const replaytest::Upload old = replaytest::playAndUpload(7, 51, (tmp / "sets" / "before").string());
    const replaytest::Upload fresh = replaytest::playAndUpload(11, 51, (tmp / "now").string());
    // The changed values play the old recordings another way.
    replay::Replayer now((tmp / "now").string());
    // Guards the rest of the test: if the new content played the old recordings the same way,
    // their verification below would not show that the kept set was used.
    EXPECT_TRUE(now.playField(old.form.at("dataReplay")).divergence);
    EXPECT_TRUE(now.playField(replaytest::keptField("v1-bonus.field")).divergence);

    Fixture f(false, {}, (tmp / "now").string(), (tmp / "sets").string());
    ASSERT_EQ(f.write(bodyOf(old)).body, "good");
    ASSERT_EQ(f.write(bodyOf(fresh, "Bob")).body, "good");
    // The first recordings name no content: one made before the change verifies with the kept set.
    ASSERT_EQ(f.write(body("428673", "Dee", "052", replaytest::keptField("v1-bonus.field"))).body, "good");
    auto rows = f.store->recent(std::nullopt, 10);
    ASSERT_TRUE(rows && rows->size() == 3u);
    for (const auto& row : *rows) EXPECT_TRUE(row.verified) << row.name;
    // One count for each of the three writes, so none was accepted without a matching replay.
    EXPECT_EQ(f.pool->counts().verified, 3u);
}

// A build the server holds no content for: never refused, stored unverified with the reason, counted;
// once its content is put beside the others, its recordings are played.
TEST(replayedWrite, aRecordingOfAnUnknownBuildIsStoredUnverifiedUntilItsContentArrives) {
    // The content is made outside sets first, so the rounds can be played with it while the server
    // has no way to find it.
    frogtest::TempDir tmp("frog-sets");
    copyContent(tmp / "elsewhere", {{"round_field.json", "\"stateSpeed\": 4,", "\"stateSpeed\": 4.02,"}});
    const replaytest::Upload a = replaytest::playAndUpload(7, 51, (tmp / "elsewhere").string());
    const replaytest::Upload b = replaytest::playAndUpload(11, 52, (tmp / "elsewhere").string());
    // The folder exists but is empty when the pool starts, so the set that arrives later has to be
    // found by a rescan.
    std::filesystem::create_directories(tmp / "sets");
    Fixture f(false, {}, FROG_CONTENT_DIR, (tmp / "sets").string());
    Reply r = f.write(bodyOf(a));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "good");
    EXPECT_EQ(f.pool->counts().unknownBuild, 1u);
    EXPECT_NE(f.metrics.render({}).find("frog_rank_replays_total{outcome=\"unknown_build\"} 1"), std::string::npos);
    Config c;
    c.command = "list";
    std::ostringstream out, err;
    std::istringstream in;
    // The environment lookup answers null for every name, so the machine's own settings cannot
    // change the result.
    ASSERT_EQ(runOperatorCommand(c, *f.store, in, out, err, [](const char*) -> const char* { return nullptr; }), 0);
    EXPECT_NE(out.str().find("=Ann,051\tunverified: unknown build\n"), std::string::npos) << out.str();
    // The same round under another name still ranks once.
    EXPECT_EQ(f.write(bodyOf(a, "Bob")).status, 422);

    // A rename within the same temporary folder makes the complete set appear in one step, so a
    // rescan cannot meet a half-copied one.
    std::filesystem::rename(tmp / "elsewhere", tmp / "sets" / "elsewhere");
    // Uses body rather than bodyOf because this round lands 52 times and bodyOf writes 051.
    EXPECT_EQ(f.write(body(b.nowScore, "Cid", "052", b.form.at("dataReplay"))).body, "good");
    EXPECT_EQ(f.pool->counts().verified, 1u);
    // Two, not one: Ann's upload and Bob's repeat of it each went to the pool, and the repeat was
    // refused only afterwards.
    EXPECT_EQ(f.pool->counts().unknownBuild, 2u);
}

TEST(replayedWrite, aPlayedRoundIsStoredVerifiedAndItsRecordingRanksOnlyOnce) {
    Fixture f;
    ASSERT_EQ(f.write(bodyOf(roundA())).body, "good");
    auto rows = f.store->recent(std::nullopt, 10);
    ASSERT_TRUE(rows && rows->size() == 1u);
    EXPECT_TRUE(rows->front().verified);
    EXPECT_EQ(f.read(), roundA().nowScore + "=Ann,051\n");

    // The same recording again, under another name: a replayed recording, refused.
    Reply again = f.write(bodyOf(roundA(), "Bob"));
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.body, "recording already used by another entry\n");
    EXPECT_EQ(f.store->entryCount(), 1);
    // The repeat was replayed and verified as well; it is refused as a duplicate after the replay,
    // so the count is 2 while the store holds one entry.
    EXPECT_EQ(f.pool->counts().verified, 2u);
}

// Each case breaks one thing in a claim that would otherwise pass, so the reason in the reply
// shows which check caught it.
TEST(replayedWrite, claimsTheRecordingDoesNotPlayToAreRefusedWithAReasonAndNothingIsStored) {
    const replaytest::Upload& a = roundA();
    const std::string raw = replaytest::rawOf(a);
    const std::string field = a.form.at("dataReplay");
    struct Case {
        const char* what;
        std::string body;
        // A part of the reply's text, not the whole of it.
        const char* reason;
    };
    // The cut-short case drops at least 40 characters and rounds down to a multiple of 4, as
    // base64 carries 3 bytes in 4 characters: a length of 1003 gives 963 / 4 * 4 = 960. The text
    // still decodes, so unpacking is what fails. The last case cuts the raw recording and packs it
    // again, so it unpacks and fails later, as a bad recording.
    const std::vector<Case> cases = {
        {"score one higher", body(plusOne(a.nowScore), "Ann", "051", field), "plays to another score"},
        {"one landing more", body(a.nowScore, "Ann", "052", field), "lands another number of times"},
        {"another round's recording", body(a.nowScore, "Ann", "051", roundB().form.at("dataReplay")),
         "plays to another score"},
        {"one press a frame later",
         body(a.nowScore, "Ann", "051",
              replaytest::fieldOf(replaytest::rewritten(raw, replaytest::moveThirtiethPress))),
         "offers no upload"},
        {"recording cut short", body(a.nowScore, "Ann", "051", field.substr(0, (field.size() - 40) / 4 * 4)), "unpack"},
        {"garbage", body(a.nowScore, "Ann", "051", std::string(3000, 'Q')), "unpack"},
        {"giant recording", body(a.nowScore, "Ann", "051", std::string(30000, 'A')), "too large"},
        {"raw recording cut short", body(a.nowScore, "Ann", "051", replaytest::fieldOf(raw.substr(0, raw.size() / 2))),
         "bad recording"},
    };
    Fixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reply r = f.write(c.body);
        EXPECT_EQ(r.status, 422);
        EXPECT_NE(r.body.find(c.reason), std::string::npos) << r.body;
    }
    // All cases share one fixture, so a single check at the end covers every refusal.
    EXPECT_EQ(f.store->entryCount(), 0);
    ReplayPool::Counts n = f.pool->counts();
    // Each refusal is counted exactly once, including the recordings that never got as far as
    // being played.
    EXPECT_EQ(n.mismatched + n.bad, cases.size());
}

TEST(replayedWrite, aRecordingPastTheFrameCapIsRefusedBeforeItIsPlayed) {
    replay::Limits limits;
    limits.maxFrames = 1000;
    Fixture f(false, limits);
    Reply r = f.write(bodyOf(roundA()));
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(r.body, "bad recording: more frames than allowed\n");
}

TEST(replayedWrite, rankVerifiedShowsOnlyReplayedEntriesInBothLists) {
    Fixture f(true);
    // Higher, but with no recording: stored, never shown.
    ASSERT_EQ(f.write(body("700000", "Cheat", "051", "")).body, "good");
    ASSERT_EQ(f.write(bodyOf(roundA())).body, "good");
    EXPECT_EQ(f.read(), roundA().nowScore + "=Ann,051\n");
    EXPECT_EQ(f.service->readScores("dataRead=read").body, roundA().nowScore + "=Ann,051\n");
    // The list is first kept up by the writes and then rebuilt from the store; the filter has to
    // hold on both paths.
    EXPECT_TRUE(f.service->reload());
    EXPECT_EQ(f.read(), roundA().nowScore + "=Ann,051\n");
    EXPECT_EQ(f.store->entryCount(), 2);

    // The operator's commands show the flag and rank the same way.
    Config c;
    c.command = "top";
    // The commands read the store directly, not through the service, so they need the setting in
    // their own Config.
    c.rankVerifiedOnly = true;
    std::ostringstream out, err, listed, suspects;
    std::istringstream in;
    auto env = [](const char*) -> const char* { return nullptr; };
    ASSERT_EQ(runOperatorCommand(c, *f.store, in, out, err, env), 0);
    EXPECT_EQ(out.str().find("Cheat"), std::string::npos);
    EXPECT_NE(out.str().find("=Ann,051\tverified\ttaps "), std::string::npos) << out.str();
    c.command = "list";
    ASSERT_EQ(runOperatorCommand(c, *f.store, in, listed, err, env), 0);
    // The newline right after 051 matters: an entry sent without a recording carries no flag at
    // all, not even "unverified".
    EXPECT_NE(listed.str().find("700000=Cheat,051\n"), std::string::npos) << listed.str();
    EXPECT_NE(listed.str().find("=Ann,051\tverified\n"), std::string::npos) << listed.str();
    // The unverified high score is what the suspects report points at; the verified one is not.
    c.command = "suspects";
    ASSERT_EQ(runOperatorCommand(c, *f.store, in, suspects, err, env), 0);
    // Cuts off the earlier sections, which may name Ann for other reasons. If the heading is
    // missing, find gives npos and substr throws, which fails the test.
    std::string unverified = suspects.str().substr(suspects.str().find("# the highest scores whose recording"));
    EXPECT_NE(unverified.find("700000=Cheat,051\n"), std::string::npos) << suspects.str();
    EXPECT_EQ(unverified.find("=Ann"), std::string::npos) << suspects.str();
}

namespace {
// Unpacks a complete gzip stream in one call, up to 1 MiB of output. Bad, cut-short or larger
// input gives an empty string, which cannot equal a real reply.
std::string gunzip(const std::string& packed) {
    z_stream z{};
    // 15 is the largest window; adding 16 makes zlib accept only the gzip wrapper, so a plain zlib
    // stream fails here.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}
}  // namespace

// A board's top row names its round by what the row shows; only a played round has a recording to watch.
TEST(replayedWrite, aTopRowsRoundIsServedForWatchingAsItWasPlayedAndOnlyThen) {
    Fixture f;
    const replaytest::Upload& a = roundA();
    ASSERT_EQ(f.write(body("700000", "Cheat", "051", "")).body, "good");
    ASSERT_EQ(f.write(bodyOf(a)).body, "good");
    const std::string annLine = a.nowScore + "=Ann,051";
    ASSERT_EQ(f.read(), "700000=Cheat,051\n" + annLine + "\n");
    // Asks from one fixed address, so every call made through it draws on the same allowance.
    auto watch = [&](const std::string& list, const std::string& row, const std::string& shown, bool gzip = false) {
        return f.service->watchRecording("dataRead=" + list + "&dataRow=" + row + "&dataShown=" + formValue(shown),
                                         "10.0.0.1", gzip);
    };
    Reply r = watch("readBest", "2", annLine);
    ASSERT_EQ(r.status, 200) << r.body;
    // A reply that does not decode becomes an empty string and fails the comparison instead of
    // reading an empty optional.
    EXPECT_EQ(game::fromBase64url(r.body).value_or(""), replaytest::rawOf(a));
    Reply packed = watch("read", "2", annLine, true);
    EXPECT_EQ(packed.contentEncoding, "gzip");
    EXPECT_EQ(gunzip(packed.body), r.body);
    EXPECT_LT(packed.body.size(), r.body.size() / 2);
    // The board moved since it was read: the line is found where it is now.
    EXPECT_EQ(watch("readBest", "1", annLine).body, r.body);
    struct Case {
        const char* what;
        std::string list, row, shown;
        int status;
        const char* reply;
    };
    // The second case names an existing row with a score one higher than it shows: the row number
    // alone is not enough to be served.
    for (const Case& c : std::initializer_list<Case>{
             {"a round sent without its recording", "readBest", "1", "700000=Cheat,051", 404, "no recording\n"},
             {"a line the board does not show", "readBest", "1", "700001=Cheat,051", 404, "not on the board\n"},
             {"below the rows that can be watched", "readBest", "11", annLine, 400, "bad request\n"},
             {"another list's name", "all", "1", annLine, 400, "unknown list\n"},
         }) {
        SCOPED_TRACE(c.what);
        Reply refused = watch(c.list, c.row, c.shown);
        EXPECT_EQ(refused.status, c.status);
        EXPECT_EQ(refused.body, c.reply);
    }
    // One address asking again and again is held to its allowance; another is still served.
    Reply last;
    // Stops at the first 429, or after 50 requests so that a missing limit fails the test instead
    // of looping forever.
    for (int asked = 0; asked < 50 && (last = watch("readBest", "1", annLine)).status != 429; ++asked) {}
    EXPECT_EQ(last.status, 429);
    EXPECT_EQ(last.body, "too many requests\n");
    EXPECT_EQ(f.service
                  ->watchRecording("dataRead=readBest&dataRow=1&dataShown=" + formValue(annLine), "10.0.0.2", false)
                  .status,
              200);
}
