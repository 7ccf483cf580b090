#include "engine/platform/stb_text/font_pieces.h"

#include <gtest/gtest.h>

// The list comes in the first download like any file from outside: a line that does not read as a piece
// is left out whole, and nothing it names can lie outside the font folder.
TEST(FontPieces, readsGoodLinesLeavesOutBadOnesAndGivesALetterClaimedTwiceToTheFirst) {
    engine::FontPieces p;
    ASSERT_TRUE(
        p.parse("# a comment\n"
                "latin-r.ttf r 20-7e a0-ff 25a1\n"
                "latin-b.ttf b 20-7e\n"
                "../../etc/passwd r 100-1ff\n"
                "/abs.ttf r 100-1ff\n"
                ".hidden r 100-1ff\n"
                "style-x.ttf x 100-1ff\n"
                "badhex.ttf r 10g-1ff\n"
                "backwards.ttf r 1ff-100\n"
                "toolarge.ttf r 110000\n"
                "trailing.ttf r 100-1ff \n"
                "again.ttf r 41 300-3ff\n"
                "greek.ttf r 370-3ff\n"));
    ASSERT_EQ(p.pieces().size(), 4u);
    EXPECT_EQ(p.pieces()[0].file, "latin-r.ttf");
    EXPECT_TRUE(p.pieces()[1].bold);
    struct Case {
        uint32_t letter;
        bool bold;
        int piece;
    };
    for (auto [letter, bold, piece] : std::initializer_list<Case>{{'A', false, 0},
                                                                  {'A', true, 1},
                                                                  {0xE9, true, 0},  // no bold piece: the regular one
                                                                  {0x25A1, false, 0},
                                                                  {0x150, false, -1},  // only the bad lines had it
                                                                  {0x300, false, 2},
                                                                  {0x3A3, false, 2},  // claimed by an earlier piece too
                                                                  {0x1F438, false, -1}}) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(p.find(letter, bold), piece);
    }
    EXPECT_FALSE(engine::FontPieces().parse("nothing here\n"));
}
