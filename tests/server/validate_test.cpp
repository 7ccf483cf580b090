/*
 * Checks the rules for uploaded scores and level times, mostly as tables of input and expected
 * verdict. The tests for distanceRate and reachableItems pin down numbers that appear as factors
 * in the sums expected of scoreCeiling. checkEntryLine is then held to the exact value
 * scoreCeiling returns, so a change to the rate or item steps can show up in several tests. No
 * test keeps state for another.
 */
#include "validate.h"

#include <gtest/gtest.h>

using namespace frogrank;

// Works on bytes, not characters: the three UTF-8 bytes of one Hangul syllable give three escapes.
// Since a space becomes "+", a real plus must become "%2b", and "%" itself becomes "%25", or the
// text could not be read back. Hex digits are lower case.
TEST(escapeName, escapesSpacesReservedAndNonPrintableBytesLikeTheUpload) {
    struct Case {
        const char* plain;
        const char* escaped;
    };
    for (auto [plain, escaped] : std::initializer_list<Case>{{"Ann Lee", "Ann+Lee"},
                                                             {"a=b,c", "a%3db%2cc"},
                                                             {"\xed\x95\x9c", "%ed%95%9c"},
                                                             {"100%+", "100%25%2b"},
                                                             {"tab\there", "tab%09here"},
                                                             {"~*()-._", "~*()-._"}}) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(escapeName(plain), escaped);
    }
}

// Only one spelling of each name passes, so "%41nn" is refused although it decodes to "Ann".
// Length is counted after decoding: the emoji's 2 units and 8 letters make 10 and pass, while 9
// letters make 11 and fail.
TEST(checkEscapedName, acceptsOnlyTheGamesEscapedFormOfAShortPrintableName) {
    struct Case {
        const char* name;
        bool ok;
    };
    for (auto [name, ok] :
         std::initializer_list<Case>{{"Ann+Lee", true},
                                     {"%ed%95%9c%ea%b8%80", true},    // two Hangul syllables
                                     {"Abcdefghij", true},            // ten characters
                                     {"Abcdefghijk", false},          // eleven
                                     {"%f0%9f%90%b8abcdefgh", true},  // a frog emoji counts two, as in the game
                                     {"%f0%9f%90%b8abcdefghi", false},
                                     {"", false},
                                     {"Ann Lee", false},    // the game sends a space as "+"
                                     {"Ann%2CLee", false},  // upper-case hex is not the game's
                                     {"%41nn", false},      // "A" is never escaped
                                     {"Ann=Lee", false},
                                     {"Ann,Lee", false},
                                     {"Ann%0aLee", false},  // line break
                                     {"%7f", false},        // DEL
                                     {"%c2%85", false},     // C1 next line
                                     {"%e2%80%a8", false},  // line separator
                                     {"%ff", false},        // not UTF-8
                                     {"%c0%80", false},     // overlong
                                     {"%ed%a0%80", false},  // surrogate
                                     {"%2", false}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(checkEscapedName(name, scoreNameUnits).ok, ok) << checkEscapedName(name, scoreNameUnits).reason;
    }
}

// One round of form decoding turns dataWrite into "58973=Ann+Lee,053". The name keeps its own
// escaping, so its "+" stays. The landing count is held both as sent, with its leading zero, and
// as a number.
TEST(checkScoreWrite, readsTheUploadOfTheGamesExample) {
    auto check = checkScoreWrite("dataCHK=58973&dataWrite=58973%3DAnn%2BLee%2C053");
    // Stops on a refusal, because the lines below read through write.
    ASSERT_TRUE(check.write) << check.rejection.reason;
    EXPECT_EQ(check.write->score, 58973);
    EXPECT_EQ(check.write->name, "Ann+Lee");
    EXPECT_EQ(check.write->jumpText, "053");
    EXPECT_EQ(check.write->jumps, 53);
}

// With n = 51 the sum is 51000 + 13005 + 300000 = 364005. One landing more brings in the bonus
// term, 70 * 52 * 100 = 364000, and the ceiling jumps to 729520. The factors 5, 10 and 180 are the
// distance rates for n = 51, 61 and 241.
TEST(scoreCeiling, addsJumpDistanceItemsAndTheBonusGameForTheLandingCount) {
    // n = landings + 1; items on leaves up to n; the bonus game from 51 landings.
    struct Case {
        int64_t jumps;
        int64_t ceiling;
    };
    for (auto [jumps, ceiling] :
         std::initializer_list<Case>{{50, 51000 + 5 * 51 * 51 + 3 * 100000},
                                     {51, 52000 + 5 * 52 * 52 + 3 * 100000 + 70 * 52 * 100},
                                     {60, 61000 + 10 * 61 * 61 + 3 * 100000 + 70 * 61 * 100},
                                     {240, 241000 + 180 * 241 * 241 + 19 * 100000 + 70 * 241 * 100}}) {
        SCOPED_TRACE(jumps);
        EXPECT_EQ(scoreCeiling(jumps), ceiling);
    }
    EXPECT_FALSE(scoreCeiling(49)) << "the game offers the upload only from 50 landings";
    // At 3400 landings the distance part alone is 180 * 3401 * 3401 = 2082024180, already close to
    // the 32-bit limit of 2147483647. Beyond that limit there is no ceiling to return.
    EXPECT_TRUE(scoreCeiling(3400));
    EXPECT_FALSE(scoreCeiling(3410)) << "the game's 32-bit tally wraps here";
}

// The count includes leaf jumps + 1, so going from 18 to 19 landings brings in the item on leaf
// 20. The pairs 108/109, 124/125 and 134/135 sit on either side of a step, which catches a count
// that is off by one.
TEST(reachableItems, countsItemLeavesUpToTheOneAfterTheLastLanding) {
    struct Case {
        int64_t jumps;
        int64_t items;
    };
    for (auto [jumps, items] :
         std::initializer_list<Case>{{18, 0}, {19, 1}, {108, 6}, {109, 7}, {124, 7}, {125, 8}, {134, 8}, {135, 9}}) {
        SCOPED_TRACE(jumps);
        EXPECT_EQ(reachableItems(jumps), items);
    }
}

// A band includes its upper edge: 60 still gives 5 and 61 gives 10. The last rate has no upper end
// in this table.
TEST(distanceRate, stepsAtEachBandEdge) {
    struct Case {
        int64_t n;
        int64_t rate;
    };
    for (auto [n, rate] : std::initializer_list<Case>{{1, 5},
                                                      {60, 5},
                                                      {61, 10},
                                                      {75, 10},
                                                      {76, 20},
                                                      {220, 100},
                                                      {221, 140},
                                                      {240, 140},
                                                      {241, 180},
                                                      {5000, 180}}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(distanceRate(n), rate);
    }
}

TEST(checkEntryLine, acceptsTheCeilingAndRefusesOneMore) {
    // 60 landings give 61000 + 37210 + 300000 + 427000 = 825210. Reading the result directly is
    // sound because 60 lies in the range that has a ceiling.
    auto ceiling = *scoreCeiling(60);
    EXPECT_TRUE(checkEntryLine(std::to_string(ceiling) + "=Ann,060").write);
    auto over = checkEntryLine(std::to_string(ceiling + 1) + "=Ann,060");
    EXPECT_FALSE(over.write);
    EXPECT_EQ(over.rejection.status, 422);
    EXPECT_TRUE(checkEntryLine("-2500=Ann,060").write) << "a slow round can end below zero";
}

// The seconds need a digit on both sides of a point, and neither a sign nor an exponent is taken.
// Zero and whole numbers pass. Both the name and the value must be there, joined by "=".
TEST(checkLevelEntry, takesAnEscapedNameAndPlainDecimalSeconds) {
    struct Case {
        const char* query;
        bool ok;
    };
    for (auto [query, ok] : std::initializer_list<Case>{{"Ann_Lee=75.5", true},
                                                        {"%ed%95%9c=3600", true},
                                                        {"Ann=0", true},
                                                        {"Ann=75.", false},
                                                        {"Ann=-1", false},
                                                        {"Ann=1E+07", false},
                                                        {"Ann=", false},
                                                        {"=12", false},
                                                        {"Ann", false}}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(checkLevelEntry("web6", query).entry.has_value(), ok);
    }
    auto entry = checkLevelEntry("web", "Ann_Lee=75.5").entry;
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Ann_Lee");
    EXPECT_DOUBLE_EQ(entry->seconds, 75.5);
}
