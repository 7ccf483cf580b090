// The generator writes every listed asset as a file the game can load, and the checked-in
// manifest is the one the generator describes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "manifest.h"
#include "tests/support/temp_dir.h"

namespace {

// A file that cannot be opened gives an empty vector, which the callers notice when decoding fails
// or the size is too small.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Reads up to four bytes, lowest first: 44 AC 00 00 gives 44100. It does not check the range, so
// the caller must know the size beforehand.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return v;
}

// Zero would pass the bit test, hence v > 0. For 8, 8 & 7 is 0; for 12, 12 & 11 leaves 8.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Mean colour step across the wrap-around seam, against the mean step between neighbours inside.
double seamRatio(const uint8_t* px, int w, int h) {
    // Adds up the red, green and blue differences of two RGBA texels and leaves alpha out.
    auto step = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int c = 0; c < 3; ++c) sum += std::abs(int(px[(y0 * w + x0) * 4 + c]) - int(px[(y1 * w + x1) * 4 + c]));
        return sum;
    };
    double seam = 0, inside = 0;
    // The inside steps are taken across the two middle lines only. That gives as many pairs as the
    // seam has, so the sums compare without dividing by a count.
    for (int i = 0; i < h; ++i) seam += step(w - 1, i, 0, i), inside += step(w / 2 - 1, i, w / 2, i);
    for (int i = 0; i < w; ++i) seam += step(i, h - 1, i, 0), inside += step(i, h / 2 - 1, i, h / 2);
    // The added ones keep a picture of a single colour from dividing by zero; it gets a ratio of
    // 1.
    return (seam + 1) / (inside + 1);
}

}  // namespace

TEST(assetgen, writesEveryListedPictureAndSoundAsLoadableFileOfItsSize) {
    frogtest::TempDir folder("frog-assetgen");
    // Only the parent folder exists at this point, so writeAll has to make this one.
    auto dir = folder / "out";
    std::string error;
    ASSERT_TRUE(assets::writeAll(dir.string(), &error)) << error;

    for (const assets::Picture& p : assets::pictures()) {
        SCOPED_TRACE(p.name);
        auto bytes = readFile(dir / assets::pictureFile(p));
        int w = 0, h = 0, channels = 0;
        // The 4 makes px RGBA whatever the file holds, while channels still reports the file's own
        // count. That is how the check below proves alpha was stored.
        stbi_uc* px = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
        ASSERT_NE(px, nullptr) << stbi_failure_reason();
        EXPECT_EQ(channels, 4);
        EXPECT_EQ(w, p.width);
        EXPECT_EQ(h, p.height);
        int visible = 0;
        for (int i = 0; i < w * h; ++i) visible += px[i * 4 + 3] > 0;
        // More than one texel in fifty must show: a 100 x 100 picture needs over 200.
        EXPECT_GT(visible, w * h / 50) << "picture is (nearly) empty";
        if (p.repeat) { EXPECT_TRUE(isPowerOfTwo(w) && isPowerOfTwo(h)); }
        if (assets::tilesSeamlessly(p)) {
            EXPECT_EQ(visible, w * h) << "tiling picture has holes";
            EXPECT_LT(seamRatio(px, w, h), 2.0) << "tiling picture shows a seam";
        }
        stbi_image_free(px);
    }

    for (const assets::SoundClip& s : assets::sounds()) {
        SCOPED_TRACE(s.name);
        auto b = readFile(dir / assets::soundFile(s));
        // The fixed offsets below assume a plain 44-byte WAV header, so this must hold before they
        // are read.
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(le(b, 20, 2), 1u);  // PCM
        EXPECT_EQ(le(b, 22, 2), 1u);  // mono
        uint32_t rate = le(b, 24, 4);
        EXPECT_TRUE(rate == 22050 || rate == 44100);
        EXPECT_EQ(le(b, 34, 2), 16u);
        uint32_t dataBytes = le(b, 40, 4);
        // Rules out a cut-off file and extra chunks, and keeps the sample loop inside the buffer.
        ASSERT_EQ(b.size(), 44u + dataBytes);
        size_t count = dataBytes / 2;
        EXPECT_EQ(count, size_t(std::lround(s.seconds * rate)));
        int peak = 0;
        double sum = 0;
        for (size_t i = 0; i < count; ++i) {
            // The cast brings back the sign: FF FF reads as 65535 and becomes -1.
            int v = int16_t(le(b, 44 + i * 2, 2));
            peak = std::max(peak, std::abs(v));
            sum += v;
        }
        // A silent clip counts as peak 1, about -90 dB, because the logarithm of zero is no finite
        // number. The limits allow peaks from roughly 8,230 to 29,200.
        double peakDb = 20 * std::log10(std::max(peak, 1) / 32768.0);
        EXPECT_GT(peakDb, -12.0) << "too quiet or silent";
        EXPECT_LT(peakDb, -1.0) << "too loud, close to clipping";
        // The mean sample may lie at most about 164 from zero.
        EXPECT_LT(std::abs(sum / double(count)), 32768 * 0.005) << "DC offset";
    }
}

TEST(assetgen, checkedInManifestListsExactlyWhatTheToolWrites) {
    std::ifstream f(std::string(FROG_CONTENT_DIR) + "/assets.json");
    std::stringstream text;
    text << f.rdbuf();
    // Compared as whole text, so even a change of spacing fails. A manifest that cannot be opened
    // reads as empty and fails too.
    EXPECT_EQ(text.str(), assets::manifestJson()) << "regenerate with: assetgen --manifest > content/assets.json";
}
