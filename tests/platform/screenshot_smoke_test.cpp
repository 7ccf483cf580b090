// Runs the desktop game on the demo scene for a few frames and checks the screenshot it writes.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

TEST(screenshotSmoke, theDemoSceneWritesAScreenshotWithAPicture) {
    auto dir = std::filesystem::temp_directory_path() / ("frog_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string shot = (dir / "demo.png").string();
    std::string command = std::string(FROGPOND) + " --hidden --scene 2 --seed 1 --frames 4 --size 270x480 --data " +
                          dir.string() + " --screenshot 3:" + shot + " 2>" + (dir / "log.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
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
    std::filesystem::remove_all(dir);
}

// With every frame stepping 1/60 s, the same run draws the same picture: the demo after its keyboard panel
// opened, twice, byte for byte.
TEST(screenshotSmoke, aFixedStepRunDrawsTheSamePictureEachTime) {
    auto dir = std::filesystem::temp_directory_path() / ("frog_shot_fixed_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string shots[2];
    for (int run = 0; run < 2; ++run) {
        std::string shot = (dir / ("demo" + std::to_string(run) + ".png")).string();
        std::string command = std::string(FROGPOND) + " --hidden --fixed-step --scene 2 --seed 1 --frames 75 " +
                              "--size 270x480 --data " + dir.string() + " --screenshot 75:" + shot + " 2>>" +
                              (dir / "log.txt").string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(shot, std::ios::binary);
        shots[run].assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_FALSE(shots[0].empty());
    EXPECT_TRUE(shots[0] == shots[1]);
    std::filesystem::remove_all(dir);
}
