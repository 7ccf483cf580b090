// The next scenes' page files are read, and checked, while the current scene plays: the switch then finds
// them in the file cache and only uploads.
#include "engine/platform/gles2/page_prefetch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "tests/support/temp_dir.h"

namespace {

// A 2x2 page without mipmaps: "FPMA", version 1, width, height, one level, then 4 texels.
std::string page() {
    std::string b = "FPMA";
    for (uint32_t v : {1u, 2u, 2u, 1u})
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    return b + std::string(16, '\x40');
}

}  // namespace

TEST(pagePrefetch, readsThePagesOfTheScenesNotShowingOnceAndTellsWhichWillNotUpload) {
    frogtest::TempDir folder("frog-prefetch");
    std::filesystem::path dir = folder.path();
    std::ofstream(dir / "title.pma", std::ios::binary) << page();
    std::ofstream(dir / "round.pma", std::ios::binary) << page();
    std::ofstream(dir / "short.pma", std::ios::binary) << page().substr(0, 30);
    auto entry = [](int page) {
        return R"({"name": "p)" + std::to_string(page) + R"(", "page": )" + std::to_string(page) +
               R"(, "x": 0, "y": 0, "w": 2, "h": 2})";
    };
    std::string pages;
    for (const char* f : {"title.pma", "round.pma", "short.pma", "../outside.pma"})
        pages += std::string(pages.empty() ? "" : ",") + R"({"file": ")" + f +
                 R"(", "width": 2, "height": 2, "levels": 1})";
    engine::PictureBook book = engine::PictureBook::parse(dir.string(), R"({"pages": [)" + pages +
                                                                            R"(], "scenes": [[)" + entry(0) + "], [" +
                                                                            entry(1) + "," + entry(2) + "," + entry(3) +
                                                                            "]]}");
    engine::PagePrefetch prefetch;
    // The title shows: the round's pages are read; the one outside the asset folder never is.
    prefetch.ahead(book, 0);
    prefetch.wait();
    ASSERT_EQ(prefetch.read().size(), 2u);
    EXPECT_EQ(prefetch.read()[0].path, (dir / "round.pma").string());
    EXPECT_TRUE(prefetch.read()[0].good);
    EXPECT_EQ(prefetch.read()[1].path, (dir / "short.pma").string());
    EXPECT_FALSE(prefetch.read()[1].good);
    // The round shows: the title's page is read.
    prefetch.ahead(book, 1);
    prefetch.wait();
    ASSERT_EQ(prefetch.read().size(), 1u);
    EXPECT_EQ(prefetch.read()[0].path, (dir / "title.pma").string());
    // The title again: a page read well before is not read again, one that was not is tried again.
    prefetch.ahead(book, 0);
    prefetch.wait();
    ASSERT_EQ(prefetch.read().size(), 1u);
    EXPECT_EQ(prefetch.read()[0].path, (dir / "short.pma").string());
}
