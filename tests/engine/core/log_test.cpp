#include "engine/core/log.h"

#include <gtest/gtest.h>

// A log nobody takes lines from keeps the last few, and says how many went before them.
TEST(Log, keepsTheLastLinesWhenNobodyTakesThemAndSaysHowManyWent) {
    engine::Log log;
    int sunk = 0;
    log.setSink([&sunk](const std::string&) { ++sunk; });
    const size_t written = 10 * engine::Log::kKept + 7;
    for (size_t i = 0; i < written; ++i) log.info("line " + std::to_string(i));
    EXPECT_EQ(sunk, static_cast<int>(written));
    auto lines = log.takeNew();
    ASSERT_EQ(lines.size(), engine::Log::kKept + 1);
    EXPECT_EQ(lines.front(), "(" + std::to_string(written - engine::Log::kKept) + " earlier lines left out)");
    EXPECT_EQ(lines[1], "line " + std::to_string(written - engine::Log::kKept));
    EXPECT_EQ(lines.back(), "line " + std::to_string(written - 1));
    log.info("after");
    EXPECT_EQ(log.takeNew(), std::vector<std::string>{"after"});
}
