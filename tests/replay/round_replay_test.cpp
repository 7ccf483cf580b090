#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/replay/recording.h"
#include "engine/platform/zlib/zlib_compressor.h"
#include "game/common/round_recording.h"
#include "game/register.h"
#include "game/round/lotusLeafCreat.h"
#include "played_round.h"
#include "replay/round_replay.h"
#include "replay/unpack.h"
#include "replay/watch_player.h"

namespace {

using replaytest::rawOf;
using replaytest::rewritten;
using replaytest::Upload;

const Upload& roundOf51() {
    static const Upload u = replaytest::playAndUpload(7, 51);
    return u;
}

TEST(roundReplay, aPlayedRoundReplaysToTheScoreAndLandingsItUploaded) {
    const Upload& u = roundOf51();
    ASSERT_TRUE(u.form.count("dataReplay"));
    EXPECT_EQ(u.form.at("dataWrite"), u.nowScore + "=Ann,051");
    replay::Replayer r(FROG_CONTENT_DIR);
    replay::Outcome o = r.playField(u.form.at("dataReplay"));
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(std::to_string(o.score), u.nowScore);
    EXPECT_EQ(o.landings, 51);
    EXPECT_TRUE(o.uploadOffered);
    EXPECT_GT(o.frames, 51 * 30);
    // The same recording twice in one thread: nothing of the first replay leaks into the second.
    replay::Outcome again = r.playField(u.form.at("dataReplay"));
    EXPECT_EQ(again.stateHash, o.stateHash);
    EXPECT_EQ(again.score, o.score);
}

TEST(roundReplay, aLongRoundWithItsBonusGameReplaysToTheTotalItUploaded) {
    Upload u = replaytest::playWithBonusAndUpload(9, 52);
    ASSERT_TRUE(u.form.count("dataReplay"));
    EXPECT_EQ(u.form.at("dataWrite"), u.nowScore + "=Ann,052");
    replay::Replayer r(FROG_CONTENT_DIR);
    replay::Outcome o = r.playField(u.form.at("dataReplay"));
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(std::to_string(o.score), u.nowScore);
    EXPECT_EQ(o.landings, 52);
    EXPECT_TRUE(o.uploadOffered);
}

// Recordings kept from earlier builds, each of a round that used to be refused or of a format still
// read, played with the content they were made with (kept beside them, named as they name it).
TEST(roundReplay, keptRecordingsReplayWithTheirOwnContentToWhatTheyUploaded) {
    const std::string content = std::string(FROG_RECORDINGS_DIR) + "/content-1a0f6a1adaa8aaeb";
    replay::Replayer r(content);
    ASSERT_EQ(r.content(), "1a0f6a1adaa8aaeb");
    struct Case {
        const char* file;
        int32_t score;
        int landings;
    };
    for (const Case& c : std::initializer_list<Case>{{"v1-round.field", 162220, 51},
                                                     {"v1-bonus.field", 428673, 52},
                                                     // Once refused: the round clock counted from the app's start.
                                                     {"v2-after-title-seconds.field", 162191, 51},
                                                     // Once refused: the board's last row's score was left behind.
                                                     {"v2-after-board.field", 162140, 51},
                                                     // Once refused: the stored best shows the end panel's medal.
                                                     {"v2-high-best.field", 162174, 51},
                                                     {"v2-board-then-bonus.field", 497552, 52}}) {
        SCOPED_TRACE(c.file);
        std::string field = replaytest::keptField(c.file);
        replay::Outcome o = r.playField(field);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.score, c.score);
        EXPECT_EQ(o.landings, c.landings);
        EXPECT_TRUE(o.uploadOffered);
        auto raw = replay::inflateCapped(*replay::fromBase64url(field), 1 << 20);
        replay::Named named = replay::namedIn(*raw);
        EXPECT_TRUE(named.content.empty() || named.content == r.content()) << named.content;
    }
}

TEST(roundReplay, aPointerEventMovedByOneFrameIsPlayedAsSentAndNamesWhereItPartsFromTheRecordedStates) {
    std::string raw = rawOf(roundOf51());
    std::string moved = rewritten(raw, replaytest::moveThirtiethPress);
    ASSERT_NE(moved, raw);
    replay::Replayer r(FROG_CONTENT_DIR);
    replay::Outcome same = r.playRaw(rewritten(raw, [](std::vector<engine::RecordedFrame>&) {}));
    EXPECT_EQ(same.error, "");
    EXPECT_FALSE(same.divergence);
    replay::Outcome o = r.playRaw(moved);
    // Played to its end: what these inputs reach is the outcome, whatever states the recording claims.
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.frames, same.frames);
    // It names the first checkpoint after the press where the states part, and the objects that differ.
    ASSERT_TRUE(o.divergence);
    EXPECT_LT(o.divergence->frame, o.frames);
    EXPECT_EQ((o.divergence->frame - 1) % 600, 0) << o.divergence->frame;
    EXPECT_NE(o.divergence->recorded.hash, o.divergence->replayed.hash);
    EXPECT_FALSE(o.divergence->objects.empty());
}

// A round dealt a ticket plays the field the ticket's seed draws from "START" on, and its replay does too.
TEST(roundReplay, aRoundDealtATicketDrawsItsFieldFromTheTicketsSeedAndItsReplayPlaysTheSame) {
    const std::string ticket = "1.k1.00000000000000ab.1767225600000.c2lnbmVkIGJ5IG5vYm9keQ";
    const Upload& plain = roundOf51();
    const Upload dealt = replaytest::playAndUpload(7, 51, replaytest::Play{FROG_CONTENT_DIR, ticket, 60});
    engine::RecordingReader reader;
    ASSERT_TRUE(reader.openHeader(rawOf(dealt)));
    EXPECT_EQ(reader.header().ticket, ticket);
    ASSERT_TRUE(reader.openHeader(rawOf(plain)));
    EXPECT_EQ(reader.header().ticket, "");

    replay::Replayer r(FROG_CONTENT_DIR);
    replay::Outcome o = r.playField(dealt.form.at("dataReplay"));
    ASSERT_EQ(o.error, "");
    EXPECT_FALSE(o.divergence);
    EXPECT_EQ(std::to_string(o.score), dealt.nowScore);
    EXPECT_EQ(o.ticket, ticket);
    // From the end of the frame of "START" (frame 211 at 60 fps) to the end of the last.
    EXPECT_NEAR(o.afterTicket, static_cast<double>(o.frames - 211) / 60, 1e-6);
    // The same start and presses on another field: the recorded states are parted from after "START".
    replay::Outcome without = r.playField(plain.form.at("dataReplay"));
    EXPECT_NE(without.stateHash, o.stateHash);
    std::string otherSeed = rewritten(
        rawOf(dealt), [](std::vector<engine::RecordedFrame>&) {},
        [](engine::RecordingHeader& h) { h.ticket[20] = 'c'; });
    replay::Outcome moved = r.playRaw(otherSeed);
    ASSERT_TRUE(moved.divergence);
    EXPECT_GT(moved.divergence->frame, 211);
}

// A program that taps the pad the next leaf needs as soon as the frog rests waits one frame each jump;
// the rounds of the browser test, tapped after a human-like pause, wait a quarter of a second.
TEST(roundReplay, theReplayTimesEachJumpFromTheMomentItCouldBeMade) {
    replay::Replayer r(FROG_CONTENT_DIR);
    replay::Outcome bot = r.playField(roundOf51().form.at("dataReplay"));
    EXPECT_EQ(bot.taps.jumps, 51);
    EXPECT_EQ(bot.taps.medianMs, 17);
    EXPECT_EQ(bot.taps.fastRun, 51);
    replay::Replayer kept(std::string(FROG_RECORDINGS_DIR) + "/content-1a0f6a1adaa8aaeb");
    replay::Outcome phone = kept.playField(replaytest::keptField("v2-web-round.field"));
    EXPECT_EQ(phone.taps.jumps, 63);
    EXPECT_GT(phone.taps.medianMs, 150);
    EXPECT_EQ(phone.taps.fastRun, 0);
}

TEST(roundReplay, tapFiguresAreTheMiddleWaitTheMiddleHalfsWidthAndTheLongestRunOfFastOnes) {
    replay::TapFigures f = replay::tapFigures({0.3, 0.05, 0.05, 0.05, 0.4, 0.02, 0.2, 0.25, 0.1});
    EXPECT_EQ(f.jumps, 9);
    EXPECT_EQ(f.medianMs, 100);
    EXPECT_EQ(f.spreadMs, 200);
    EXPECT_EQ(f.fastRun, 3);
    EXPECT_EQ(replay::tapFigures({}).jumps, 0);
}

TEST(roundReplay, aHeaderFieldItMaySkipIsSkipped) {
    const std::string raw = rawOf(roundOf51());
    replay::Replayer r(FROG_CONTENT_DIR);
    replay::Outcome o = r.playRaw(replaytest::withField(raw, 40, "a later client's note"));
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(std::to_string(o.score), roundOf51().nowScore);
}

TEST(roundReplay, badRecordingsAreRefusedWithinTheirCaps) {
    const std::string field = roundOf51().form.at("dataReplay");
    const std::string raw = rawOf(roundOf51());
    replay::Limits tight;
    tight.maxFrames = 1000;
    struct Case {
        const char* what;
        bool isField;
        std::string bytes;
        replay::Limits limits;
    };
    // Zeros that unpack to more than the cap allows.
    engine::ZlibCompressor zlib;
    const std::string bomb = game::base64url(zlib.deflate(std::string(300 * 1024, '\0')));
    // A single step of one second, ten times the longest the game takes.
    const std::string longStep = rewritten(raw,
                                           [](std::vector<engine::RecordedFrame>& frames) { frames[10].ticks = 60; });
    const std::vector<Case> cases = {
        {"packed text cut short", true, field.substr(0, field.size() / 2), {}},
        {"raw bytes cut short", false, raw.substr(0, raw.size() / 2), {}},
        {"not base64url", true, "<script>alert(1)</script>", {}},
        {"base64url of garbage", true, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", {}},
        {"raw garbage", false, std::string(4000, '\x01'), {}},
        {"a field past its size cap", true, std::string(30 * 1024, 'A'), {}},
        {"more frames than allowed", false, raw, tight},
        {"a zero-filled header", false, std::string("FRG\x01", 4) + std::string(40, '\0'), {}},
        {"unpacks past its cap", true, bomb, {}},
        {"a step longer than the game takes", false, longStep, {}},
        {"a later version", false, std::string("FRG\x03", 4) + raw.substr(4), {}},
        {"a field the replay must understand and does not", false, replaytest::withField(raw, 41, "x"), {}},
        {"a field given twice", false, replaytest::withField(raw, 3, "\x3c"), {}},
        {"a field whose length runs over the fields after it",
         false,
         replaytest::withField(raw, 2, "").insert(6, "\x7f"),
         {}},
        {"a start value the game never has",
         false,
         rewritten(
             raw, [](std::vector<engine::RecordedFrame>&) {},
             [](engine::RecordingHeader& h) {
                 h.settings.emplace_back("jump", engine::SettingValue{engine::SettingValue::Type::Int, 900, 0, {}});
             }),
         {}},
        {"a leaf counter not cleared",
         false,
         rewritten(
             raw, [](std::vector<engine::RecordedFrame>&) {},
             [](engine::RecordingHeader& h) {
                 for (auto& v : h.classValues)
                     if (v.name == "lotusLeafCreat.i") v.value = 40;
             }),
         {}},
        {"a ticket with a byte no server writes", false, replaytest::withField(raw, 15, "1.k1.0 1"), {}},
        {"a ticket longer than any server writes",
         false,
         rewritten(
             raw, [](std::vector<engine::RecordedFrame>&) {},
             [](engine::RecordingHeader& h) {
                 h.ticket = "1.k1.00000000000000ab.1767225600000." + std::string(150, 'a');
             }),
         {}},
        {"a ticket that is not one", false, replaytest::withField(raw, 15, "1.k1.00ab.17.x"), {}},
        {"a ticket the round never took",
         false,
         rewritten(
             raw,
             [](std::vector<engine::RecordedFrame>& frames) {
                 // Left during the countdown, before "START" takes it.
                 frames.resize(100);
                 frames[99].back = true;
             },
             [](engine::RecordingHeader& h) { h.ticket = "1.k1.00000000000000ab.1767225600000.c2ln"; }),
         {}},
        {"a stored best that is not a number the game writes",
         false,
         rewritten(
             raw, [](std::vector<engine::RecordedFrame>&) {},
             [](engine::RecordingHeader& h) {
                 h.settings.emplace_back("myscore",
                                         engine::SettingValue{engine::SettingValue::Type::String, 0, 0, "0500"});
             }),
         {}},
    };
    replay::Replayer r(FROG_CONTENT_DIR);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replay::Outcome o = c.isField ? r.playField(c.bytes, c.limits) : r.playRaw(c.bytes, c.limits);
        EXPECT_NE(o.error, "");
        EXPECT_LE(o.frames, c.limits.maxFrames);
    }
}

}  // namespace

// A round watched: at the pace it was played, faster when asked, to its last frame; the game it ran beside
// gets its own values back.
TEST(watchPlayer, playsARoundAtItsPaceOrFasterToItsEndAndGivesTheGamesValuesBack) {
    engine::Registry registry;
    game::registerAll(registry);
    engine::SceneLoader loader(FROG_CONTENT_DIR, registry);
    auto scenes = [&loader](engine::World& w, int index) { return loader.build(w, index); };
    const std::string raw = rawOf(roundOf51());
    game::lotusLeafCreat::i = 77;
    {
        replay::WatchPlayer p(registry, scenes, game::roundContent(loader));
        std::string error;
        ASSERT_TRUE(p.start(raw, error)) << error;
        for (int k = 0; k < 60; ++k) p.advance(1.0 / 60);
        EXPECT_EQ(p.framesPlayed(), 60);
        p.setSpeed(4);
        for (int k = 0; k < 60; ++k) p.advance(1.0 / 60);
        EXPECT_EQ(p.framesPlayed(), 300);
        while (!p.finished()) p.advance(1.0 / 60);
        EXPECT_EQ(p.framesPlayed(), p.frames());
        EXPECT_EQ(game::lotusLeafCreat::i, 55) << "the watched round's own counter";
        // A round of another build's content would play another way here.
        replay::WatchPlayer other(registry, scenes, game::roundContent(loader));
        auto kept = replay::inflateCapped(*game::fromBase64url(replaytest::keptField("v2-web-round.field")), 1 << 20);
        EXPECT_FALSE(other.start(*kept, error));
        EXPECT_EQ(error, "played on another build");
    }
    EXPECT_EQ(game::lotusLeafCreat::i, 77);
    registry.resetClassValues();
}
