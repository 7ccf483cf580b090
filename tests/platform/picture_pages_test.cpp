// The texture page list and page files come from outside the program: whatever does not add up is left
// out (and its pictures then load one by one), never read past its end or outside the asset folder.
#include "engine/platform/gles2/picture_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include "tests/support/temp_dir.h"

namespace {

// A 4x2 page with its mipmaps: "FPMA", version 1, width, height, levels, then 4x2, 2x1 and 1x1 texels.
std::string pageBytes(uint32_t version = 1, uint32_t width = 4, uint32_t levels = 3, size_t texels = 8 + 2 + 1) {
    // The header is 20 bytes: the four letters, then four 32-bit numbers pushed low byte first, so
    // the file is little-endian whatever the machine. The height is fixed at 2.
    std::string b = "FPMA";
    for (uint32_t v : {version, width, 2u, levels})
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    // Four bytes a texel: the default 11 texels make 44 bytes, so a whole file is 64. The texel
    // count is given apart from the levels, so a case can write a header that its data does not
    // match.
    b.append(texels * 4, '\x7f');
    return b;
}

// The picture goes in as raw JSON, so an empty string gives one scene with no pictures while the
// page itself is still listed.
std::string list(const std::string& file, const std::string& picture) {
    return R"({"pages": [{"file": ")" + file + R"(", "width": 4, "height": 2, "levels": 3}],
               "scenes": [[)" +
           picture + "]]}";
}

}  // namespace

TEST(pictureBook, placesPicturesOnTheirPageAndLeavesOutWhatDoesNotAddUp) {
    const std::string good = R"({"name": "a", "page": 0, "x": 2, "y": 0, "w": 2, "h": 2, "repeat": true})";
    struct Case {
        const char* what;
        std::string json;
        bool placed;
    };
    // Apart from the first, each case breaks one thing. The edge case has x 3 plus w 2, which is 5
    // on a page 4 wide; a 4x2 page has three levels at most.
    for (const Case& c : std::initializer_list<Case>{
             {"a picture on its page", list("p.pma", good), true},
             {"not JSON", "{\"pages\": [", false},
             {"a page outside the asset folder", list("../p.pma", good), false},
             {"a page by absolute path", list("/etc/passwd", good), false},
             {"a rectangle past the page's edge",
              list("p.pma", R"({"name": "a", "page": 0, "x": 3, "y": 0, "w": 2, "h": 2})"), false},
             {"a negative corner", list("p.pma", R"({"name": "a", "page": 0, "x": -1, "y": 0, "w": 2, "h": 2})"),
              false},
             {"a page that is not there", list("p.pma", R"({"name": "a", "page": 7, "x": 0, "y": 0, "w": 2, "h": 2})"),
              false},
             {"a page far too large",
              R"({"pages": [{"file": "p.pma", "width": 100000, "height": 2, "levels": 1}],
                  "scenes": [[{"name": "a", "page": 0, "x": 0, "y": 0, "w": 2, "h": 2}]]})",
              false},
             {"a mipmap chain of the wrong length",
              R"({"pages": [{"file": "p.pma", "width": 4, "height": 2, "levels": 2000000000}],
                  "scenes": [[{"name": "a", "page": 0, "x": 0, "y": 0, "w": 2, "h": 2}]]})",
              false},
         }) {
        SCOPED_TRACE(c.what);
        engine::PictureBook book = engine::PictureBook::parse("/assets", c.json);
        const engine::PagePicture* p = book.find(0, "a");
        ASSERT_EQ(p != nullptr, c.placed);
        // Cases that place nothing end here. The numbers below belong to the good picture: x 2 and
        // w 2 on a page 4 wide give 0.5 and 0.5.
        if (!p) continue;
        EXPECT_EQ(book.pages()[0].path, "/assets/p.pma");
        EXPECT_FLOAT_EQ(p->u0, 0.5f);
        EXPECT_FLOAT_EQ(p->du, 0.5f);
        EXPECT_TRUE(p->repeat);
        EXPECT_TRUE(p->mipmapped);
        // The list has one scene, so index 1 is past its end and must find nothing.
        EXPECT_EQ(book.find(1, "a"), nullptr);
    }
}

TEST(pictureBook, readsAPageFileOnlyWhenItIsExactlyWhatTheListSays) {
    frogtest::TempDir folder("frog-pages");
    const std::string& dir = folder.path();
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
        size_t levels = 3;
    };
    // The list names three levels throughout. A page with level 0 alone is accepted too, at 20 +
    // 32 = 52 bytes, but two levels are not, nor is a file longer or shorter than its levels need.
    for (const Case& c : std::initializer_list<Case>{
             {"the page", pageBytes(), true},
             {"its level 0 alone, the rest left to the GPU", pageBytes(1, 4, 1, 8), true, 1},
             {"level 0 alone, cut short", pageBytes(1, 4, 1, 7), false},
             {"a mipmap chain of another length", pageBytes(1, 4, 2, 8 + 2), false},
             {"cut short", pageBytes().substr(0, 40), false},
             {"only a header", pageBytes().substr(0, 20), false},
             {"longer than its levels", pageBytes() + "x", false},
             {"another width in its header", pageBytes(1, 8), false},
             {"another format version", pageBytes(2), false},
             {"not a page", std::string(60, 'z'), false},
         }) {
        SCOPED_TRACE(c.what);
        // The unnamed stream closes at the end of this statement, so the bytes are written before
        // readPage opens the file. Opening it also empties what the case before wrote.
        std::ofstream(dir + "/p.pma", std::ios::binary) << c.bytes;
        engine::PictureBook book = engine::PictureBook::parse(dir, list("p.pma", ""));
        auto levels = engine::PictureBook::readPage(book.pages()[0]);
        ASSERT_EQ(levels.has_value(), c.read);
        if (!levels) continue;
        ASSERT_EQ(levels->levels.size(), c.levels);
        EXPECT_EQ(levels->levels[0].size(), 4u * 2 * 4);
        EXPECT_EQ(levels->levels.back().size(), c.levels == 3 ? 1u * 1 * 4 : 4u * 2 * 4);
    }
}

TEST(pictureBook, handsALargePageOnInStripsThatJoinUpToItsLevels) {
    frogtest::TempDir folder("frog-pages");
    const std::string& dir = folder.path();
    // 1024x1024 is 4 MiB a level: more than one strip.
    std::string bytes = "FPMA";
    for (uint32_t v : {1u, 1024u, 1024u, 1u})
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    // A row is 4096 bytes and 7 * 4096 is a multiple of 256, so i * 7 alone would make all rows
    // alike. Adding i / 4096 makes neighbouring rows differ, so a strip handed over one row off
    // fails the comparison.
    for (size_t i = 0; i < size_t(1024) * 1024 * 4; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 4096));
    std::ofstream(dir + "/big.pma", std::ios::binary) << bytes;
    engine::PictureBook book = engine::PictureBook::parse(
        dir, R"({"pages": [{"file": "big.pma", "width": 1024, "height": 1024, "levels": 1}], "scenes": []})");
    int strips = 0, nextRow = 0;
    bool read = engine::PictureBook::readPage(book.pages()[0], [&](int level, int w, int h, int row, int rows,
                                                                   const uint8_t* rgba) {
        EXPECT_EQ(level, 0);
        EXPECT_EQ(w, 1024);
        EXPECT_EQ(h, 1024);
        // Each strip must start where the last one ended, which rules out gaps, overlaps and
        // swapped strips.
        EXPECT_EQ(row, nextRow);
        // The strip's pointer starts at its own first row, not at the level's, so only the
        // expected side is moved on by row; 20 skips the header.
        EXPECT_EQ(std::memcmp(rgba, bytes.data() + 20 + size_t(row) * 1024 * 4, size_t(rows) * 1024 * 4), 0);
        nextRow = row + rows;
        ++strips;
    });
    EXPECT_TRUE(read);
    EXPECT_EQ(nextRow, 1024);
    EXPECT_GT(strips, 1);
}
