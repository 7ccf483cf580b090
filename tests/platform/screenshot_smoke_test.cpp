// Runs the desktop game on the demo scene for a few frames and checks the screenshot it writes.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <set>
#include <string>

#include "processes.h"

TEST(screenshotSmoke, theDemoSceneWritesAScreenshotWithAPicture) {
    frogtest::TempDir dir("frog-shot");
    ASSERT_FALSE(dir.path().empty());
    std::string shot = dir.path() + "/demo.png", logPath = dir.path() + "/log.txt";
    std::string command = std::string(FROGPOND) + " --hidden --scene 2 --seed 1 --frames 4 --size 270x480 --data " +
                          dir.path() + " --screenshot 3:" + shot + " 2>" + logPath;
    int status = std::system(command.c_str());
    std::string log = frogtest::readAll(logPath);
    ASSERT_EQ(frogtest::badEnding(status, log), "") << command << "\n" << log;
    int w = 0, h = 0, n = 0;
    unsigned char* p = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 270);
    EXPECT_EQ(h, 480);
    // A picture, not a cleared screen: many distinct colours.
    std::set<int> colours;
    for (int i = 0; i < w * h; ++i) colours.insert(p[i * 3] << 16 | p[i * 3 + 1] << 8 | p[i * 3 + 2]);
    stbi_image_free(p);
    EXPECT_GT(colours.size(), 50u);
}

// With every frame stepping 1/60 s, the same run draws the same picture: the demo after its keyboard panel
// opened, twice, byte for byte.
TEST(screenshotSmoke, aFixedStepRunDrawsTheSamePictureEachTime) {
    frogtest::TempDir dir("frog-shot-fixed");
    ASSERT_FALSE(dir.path().empty());
    std::string shots[2];
    for (int run = 0; run < 2; ++run) {
        std::string shot = dir.path() + "/demo" + std::to_string(run) + ".png", logPath = dir.path() + "/log.txt";
        std::string command = std::string(FROGPOND) + " --hidden --fixed-step --scene 2 --seed 1 --frames 75 " +
                              "--size 270x480 --data " + dir.path() + " --screenshot 75:" + shot + " 2>" + logPath;
        int status = std::system(command.c_str());
        std::string log = frogtest::readAll(logPath);
        ASSERT_EQ(frogtest::badEnding(status, log), "") << command << "\n" << log;
        shots[run] = frogtest::readAll(shot);
    }
    EXPECT_FALSE(shots[0].empty());
    EXPECT_TRUE(shots[0] == shots[1]);
}
