/*
 * Checks the replayer against rounds played headless in the same process and against recordings
 * kept on disk: a genuine recording must come out at the score and landings it was uploaded with,
 * an altered one must be reported or refused. One played round is shared by several tests, which
 * hand its packed field to playField, or unpack it, edit the raw bytes and pass those to playRaw.
 * Two results are kept apart: an error refuses the recording, while a divergence can come with a
 * replay that still ran to its end. Each test builds its own Replayer, so the tests do not depend
 * on their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/replay/recording.h"
#include "engine/platform/zlib/zlib_compressor.h"
#include "game/common/round_recording.h"
#include "played_round.h"
#include "round_replay.h"
#include "unpack.h"

namespace {

using replaytest::rawOf;
using replaytest::rewritten;
using replaytest::Upload;

// The static local is built on the first call, so the round is played once per process and later
// callers get the same const upload. Tests that edit the recording work on copies. The checks
// inside playAndUpload report under whichever test asks first.
const Upload& roundOf51() {
    static const Upload u = replaytest::playAndUpload(7, 51);
    return u;
}

TEST(roundReplay, aPlayedRoundReplaysToTheScoreAndLandingsItUploaded) {
    const Upload& u = roundOf51();
    ASSERT_TRUE(u.form.count("dataReplay"));
    // The landings are padded to three digits, so 51 is sent as "051".
    EXPECT_EQ(u.form.at("dataWrite"), u.nowScore + "=Ann,051");
    replay::Replayer r(FROG_CONTENT_DIR);
    replay::Outcome o = r.playField(u.form.at("dataReplay"));
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(std::to_string(o.score), u.nowScore);
    EXPECT_EQ(o.landings, 51);
    EXPECT_TRUE(o.uploadOffered);
    // A floor of 1530 frames, so a replay that stopped early cannot pass.
    EXPECT_GT(o.frames, 51 * 30);
    // The same recording twice in one thread: nothing of the first replay leaks into the second.
    replay::Outcome again = r.playField(u.form.at("dataReplay"));
    // The hash is compared besides the score, since leftover state could differ without changing
    // the points.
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
    // Stops the test here if other content was loaded, as the scores below hold only for this one.
    ASSERT_EQ(r.content(), "1a0f6a1adaa8aaeb");
    struct Case {
        const char* file;
        // Written out in the table because only the recording field is read from disk, with no
        // uploaded form to compare against.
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
        // EXPECT rather than ASSERT, so one failing file does not hide the results of those after
        // it.
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.score, c.score);
        EXPECT_EQ(o.landings, c.landings);
        EXPECT_TRUE(o.uploadOffered);
        // Unpacked a second time, to at most 1 MiB, just to read which content the recording
        // names. One that names none is accepted too.
        auto raw = replay::inflateCapped(*replay::fromBase64url(field), 1 << 20);
        replay::Named named = replay::namedIn(*raw);
        EXPECT_TRUE(named.content.empty() || named.content == r.content()) << named.content;
    }
}

TEST(roundReplay, aPointerEventMovedByOneFrameIsPlayedAsSentAndNamesWhereItPartsFromTheRecordedStates) {
    std::string raw = rawOf(roundOf51());
    std::string moved = rewritten(raw, replaytest::moveThirtiethPress);
    // Without this, an edit that found nothing to move would leave the checks below comparing a
    // recording with itself.
    ASSERT_NE(moved, raw);
    replay::Replayer r(FROG_CONTENT_DIR);
    // The control: decoding and re-encoding with no edit must not diverge, so the divergence below
    // can only come from the moved press.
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
    // Checkpoints fall on frames 1, 601, 1201 and so on: for 601, (601 - 1) % 600 is 0.
    EXPECT_EQ((o.divergence->frame - 1) % 600, 0) << o.divergence->frame;
    EXPECT_NE(o.divergence->recorded.hash, o.divergence->replayed.hash);
    EXPECT_FALSE(o.divergence->objects.empty());
}

TEST(roundReplay, aHeaderFieldItMaySkipIsSkipped) {
    const std::string raw = rawOf(roundOf51());
    replay::Replayer r(FROG_CONTENT_DIR);
    // Field 40 may be unknown and is passed over; field 41, in the refusal cases below, may not.
    replay::Outcome o = r.playRaw(replaytest::withField(raw, 40, "a later client's note"));
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(std::to_string(o.score), roundOf51().nowScore);
}

TEST(roundReplay, badRecordingsAreRefusedWithinTheirCaps) {
    const std::string field = roundOf51().form.at("dataReplay");
    const std::string raw = rawOf(roundOf51());
    replay::Limits tight;
    // The shared round runs for more than 1530 frames, so this limit refuses an otherwise good
    // recording for its length alone.
    tight.maxFrames = 1000;
    struct Case {
        const char* what;
        bool isField;
        std::string bytes;
        replay::Limits limits;
    };
    // Zeros that unpack to more than the cap allows.
    engine::ZlibCompressor zlib;
    // 307,200 zero bytes deflate to a few hundred, so the field itself stays short and only the
    // unpacked size can give it away.
    const std::string bomb = game::base64url(zlib.deflate(std::string(300 * 1024, '\0')));
    // A single step of one second, ten times the longest the game takes.
    const std::string longStep = rewritten(raw,
                                           [](std::vector<engine::RecordedFrame>& frames) { frames[10].ticks = 60; });
    // isField picks the entry point: packed text for playField, unpacked bytes for playRaw. Empty
    // braces mean the default limits.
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
                 // Changes the value already recorded instead of adding a second one of that name.
                 // Were the name absent, the recording would stay good, replay without error and
                 // fail this case.
                 for (auto& v : h.classValues)
                     if (v.name == "lotusLeafCreat.i") v.value = 40;
             }),
         {}},
        {"a stored best that is not a number the game writes",
         false,
         rewritten(
             raw, [](std::vector<engine::RecordedFrame>&) {},
             [](engine::RecordingHeader& h) {
                 // The leading zero is what matters: the text parses as 500, but 500 printed as a
                 // number has no such zero.
                 h.settings.emplace_back("myscore",
                                         engine::SettingValue{engine::SettingValue::Type::String, 0, 0, "0500"});
             }),
         {}},
    };
    // One replayer takes all the cases in turn, so each refusal must leave it fit for the next.
    replay::Replayer r(FROG_CONTENT_DIR);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replay::Outcome o = c.isField ? r.playField(c.bytes, c.limits) : r.playRaw(c.bytes, c.limits);
        EXPECT_NE(o.error, "");
        // Holds for refused recordings too: with the tight limits, no more than 1000 frames may be
        // played before giving up.
        EXPECT_LE(o.frames, c.limits.maxFrames);
    }
}

}  // namespace
