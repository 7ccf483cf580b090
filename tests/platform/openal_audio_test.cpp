// Plays through OpenAL Soft's file writer instead of a sound card and reads back what was mixed.
#include "engine/platform/openal/openal_audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/platform/openal/wav.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Writes the low bytes of v, lowest first, the byte order a WAV file needs on any machine.
void put(std::ofstream& f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 255));
}

// Writes one sound into the folder, "tone": a quarter second at 440 Hz.
void writeTone(const fs::path& dir) {
    // n is 5512 samples of two bytes, so the data chunk holds 11024 bytes and the RIFF size is 36
    // more, 11060.
    const int rate = 22050, n = rate / 4;
    std::ofstream f(dir / "tone.wav", std::ios::binary);
    f.write("RIFF", 4), put(f, 36 + n * 2, 4), f.write("WAVEfmt ", 8), put(f, 16, 4), put(f, 1, 2), put(f, 1, 2);
    put(f, rate, 4), put(f, rate * 2, 4), put(f, 2, 2), put(f, 16, 2), f.write("data", 4), put(f, n * 2, 4);
    // 0.1254 is the phase step, 2 * pi * 440 / 22050. A negative sample keeps its two's complement
    // bits through the casts, and put writes the lower two bytes.
    for (int i = 0; i < n; ++i) put(f, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(i * 0.1254))), 2);
    std::ofstream(dir / "assets.json")
        << R"({"textures": [], "sounds": [{"name": "tone", "file": "tone.wav", "seconds": 0.25}]})";
}

// Loudest sample of the mixed output, overall and after `from` seconds.
struct Mixed {
    int peak = 0, peakLate = 0;
};
Mixed readMix(const fs::path& file, double from) {
    engine::WavSound w;
    std::string error;
    Mixed m;
    // A missing, unreadable or non-16-bit file yields zero peaks, the same result as silence.
    if (!engine::readWav(file.string(), w, error) || w.bits != 16) return m;
    // Counts samples across all channels, to match i / 2 below: 0.65 s of mono at 22050 Hz gives
    // 14332.
    size_t late = static_cast<size_t>(from * w.rate) * static_cast<size_t>(w.channels);
    for (size_t i = 0; i + 1 < w.data.size(); i += 2) {
        int v = std::abs(static_cast<int16_t>(w.data[i] | (w.data[i + 1] << 8)));
        m.peak = std::max(m.peak, v);
        if (i / 2 >= late) m.peakLate = std::max(m.peakLate, v);
    }
    return m;
}

// Real time has to pass, since the mixer writes its file at playing speed while the test sleeps.
void wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

TEST(OpenAlAudio, mixesAtTheMasterVolumeAndStopsALoopingSourceById) {
    frogtest::TempDir folder("frog-audio");
    fs::path dir = folder.path();
    writeTone(dir);
    fs::path out = dir / "mixed.wav";
    std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                                          "frequency = 22050\n[wave]\nfile = "
                                       << out.string() << "\n";
    // Must be set before the first device opens, because OpenAL Soft takes its driver and output
    // path from this file.
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    auto manifest = engine::AssetManifest::load(dir.string(), dir.string());

    struct Case {
        const char* what;
        float master;
        bool loop;
        bool stop;
        bool loud;
        bool loudLate;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"plays a sound", 1, false, false, true, false},
             {"sound off is silence", 0, false, false, false, false},
             {"a loop keeps playing", 1, true, false, true, true},
             {"a stopped loop goes quiet", 1, true, true, true, false},
         }) {
        SCOPED_TRACE(c.what);
        // Every case writes to the same path, so the previous mix must not be left to be measured
        // again.
        fs::remove(out);
        {
            // Lives in its own block so that the output is closed and complete before readMix
            // opens it.
            engine::OpenAlAudio audio(manifest);
            ASSERT_TRUE(audio.ok());
            ASSERT_EQ(audio.clipsLoaded(), 1);
            audio.setMasterVolume(c.master);
            audio.play("tone", 1, c.loop, 7);
            audio.play("no_such_sound", 1, false, 8);  // logged once, silent
            // The tone lasts 0.25 s, so a single play has ended by now and only a loop is still
            // sounding when stop is called.
            wait(0.3);
            if (c.stop) audio.stop(7);
            audio.update();
            wait(0.5);
        }
        // The file holds the whole run; its last fifth comes well after the stop or the tone's end.
        Mixed m = readMix(out, 0.65);
        // A full-volume tone peaks near 12000, so 2000 separates sound from silence with room for
        // mixing differences.
        EXPECT_EQ(m.peak > 2000, c.loud) << m.peak;
        EXPECT_EQ(m.peakLate > 2000, c.loudLate) << m.peakLate;
    }
}
