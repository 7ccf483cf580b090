/*
 * Keeps one list of pictures and one of sounds, each entry holding its size or length and the
 * function that makes it. The render functions turn an entry into pixels or samples, and
 * manifestJson describes the same lists as text. For a full build, writeAll shares the entries
 * among threads, waits for them, then writes the JSON list and, if a content folder is given, the
 * texture pages. Because all of these read the same lists, a new asset is added in one place.
 */
#include "manifest.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "atlas.h"
#include "pictures.h"
#include "png_file.h"
#include "scene_pictures.h"
#include "sounds.h"
#include "wav_file.h"

namespace assets {

namespace {

// The values in an entry are name, width, height, whether the picture repeats, and the drawing
// function. The order here is also the order in the JSON list and the index used by writeAll. The
// list is built in groups so that numbered families can be added by loops in between.
std::vector<Picture> makePictures() {
    using art::Canvas;
    std::vector<Picture> p{
        {"frog_top", 256, 256, false, [](Canvas& c) { art::drawFrogTop(c, false); }},
        {"frog_top_jump", 256, 256, false, [](Canvas& c) { art::drawFrogTop(c, true); }},
        {"frog_shadow", 128, 64, false, art::drawFrogShadow},
        {"frog_front", 256, 256, false, art::drawFrogFront},
        {"tongue", 64, 256, false, art::drawTongue},
    };
    // The lambda captures i by value because it runs long after the loop has ended; a reference
    // would be dangling by then.
    for (int i = 0; i < 4; ++i)
        p.push_back({"leaf_" + std::to_string(i), 256, 256, false, [i](Canvas& c) { art::drawLeaf(c, i); }});
    std::vector<Picture> rest{
        {"ripple", 256, 256, false, art::drawRipple},
        {"water", 256, 256, true, art::drawWater},
        {"pond_bg", 512, 512, true, art::drawPondBackground},
        {"vine", 128, 256, false, art::drawVine},
        {"bubble_sheet", 512, 256, true, art::drawBubbleSheet},
        {"splash_sheet", 512, 256, true, art::drawSplashSheet},
        {"sparkle_sheet", 512, 256, true, art::drawSparkleSheet},
        {"pad_left", 256, 256, false, [](Canvas& c) { art::drawPad(c, -1); }},
        {"pad_up", 256, 256, false, [](Canvas& c) { art::drawPad(c, 0); }},
        {"pad_right", 256, 256, false, [](Canvas& c) { art::drawPad(c, 1); }},
        {"panel", 512, 256, false, art::drawPanel},
        {"panel_dark", 512, 256, false, art::drawPanelDark},
        {"gameover_panel", 512, 128, false, art::drawGameOverPanel},
        {"btn_restart", 256, 128, false, art::drawRestartButton},
        {"btn_start", 512, 192, false, art::drawStartButton},
        {"btn_rank_week", 256, 128, false, [](Canvas& c) { art::drawRankButton(c, false); }},
        {"btn_rank_best", 256, 128, false, [](Canvas& c) { art::drawRankButton(c, true); }},
        {"btn_close", 128, 128, false, art::drawCloseButton},
        {"btn_upload", 384, 128, false, art::drawUploadButton},
        {"btn_sound_on", 128, 128, false, [](Canvas& c) { art::drawSoundButton(c, true); }},
        {"btn_sound_off", 128, 128, false, [](Canvas& c) { art::drawSoundButton(c, false); }},
        {"color_swatch", 128, 128, false, art::drawColorSwatch},
        {"check", 64, 64, false, art::drawCheck},
    };
    p.insert(p.end(), rest.begin(), rest.end());
    for (int i = 0; i < 5; ++i)
        p.push_back({"emo_" + std::to_string(i), 256, 192, false, [i](Canvas& c) { art::drawSpeechBubble(c, i); }});
    std::vector<Picture> more{
        {"load_panel", 512, 512, false, art::drawLoadPanel},
        {"mayfly", 128, 128, false, [](Canvas& c) { art::drawMayfly(c, 0); }},
        {"mayfly_sheet", 256, 128, true, art::drawMayflySheet},
        {"insect_big", 256, 256, false, [](Canvas& c) { art::drawDragonfly(c, true); }},
        {"insect_small", 256, 256, false, [](Canvas& c) { art::drawDragonfly(c, false); }},
        {"item_points", 128, 128, false, art::drawItemPoints},
        {"item_insect_away", 128, 128, false, art::drawItemInsectAway},
        {"item_time", 128, 128, false, art::drawItemTime},
        {"itempanel_points", 256, 128, false, [](Canvas& c) { art::drawItemPanel(c, 0); }},
        {"itempanel_insect", 256, 128, false, [](Canvas& c) { art::drawItemPanel(c, 1); }},
        {"itempanel_time", 256, 128, false, [](Canvas& c) { art::drawItemPanel(c, 2); }},
        {"env_0", 256, 256, false, art::drawRockWithReeds},
        {"env_1", 256, 256, false, art::drawLotusCluster},
    };
    p.insert(p.end(), more.begin(), more.end());
    // The upper bound is included, so this adds thirteen medals, medal_0 to medal_12.
    for (int i = 0; i <= 12; ++i)
        p.push_back({"medal_" + std::to_string(i), 128, 128, false, [i](Canvas& c) { art::drawMedal(c, i); }});
    p.push_back({"medal_slot", 128, 128, false, art::drawMedalSlot});
    std::vector<Picture> last{
        {"star", 128, 128, false, art::drawStar},
        {"point_popup", 128, 64, false, art::drawPointPopup},
        {"snow", 64, 64, false, art::drawSnow},
        {"rank_title_week", 512, 128, false, [](Canvas& c) { art::drawRankTitle(c, false); }},
        {"rank_title_best", 512, 128, false, [](Canvas& c) { art::drawRankTitle(c, true); }},
        {"rank_bar", 512, 64, false, art::drawRankBar},
        {"loading_bar", 256, 32, false, art::drawLoadingBar},
        {"house_banner", 640, 100, false, art::drawHouseBanner},
        {"title_logo", 1024, 512, false, art::drawTitleLogo},
        {"title_bg", 512, 1024, false, art::drawTitleBackground},
        {"board_panel", 512, 512, false, art::drawBoardPanel},
        {"arrow_up", 64, 64, false, [](Canvas& c) { art::drawArrowButton(c, true); }},
        {"arrow_down", 64, 64, false, [](Canvas& c) { art::drawArrowButton(c, false); }},
        {"white", 16, 16, true, [](Canvas& c) { c.generate([](art::Vec2) { return art::white; }); }},
    };
    p.insert(p.end(), last.begin(), last.end());
    return p;
}

// An entry holds the name, the length in seconds, the sample rate and the function that fills the
// buffer. The two tunes take their lengths from named constants, so list and tune cannot drift
// apart.
std::vector<SoundClip> makeSounds() {
    constexpr int rate = 22050;
    return {
        {"jump", 0.25f, rate, sfx::makeJump},
        {"splash", 0.6f, rate, sfx::makeSplash},
        {"land", 0.12f, rate, sfx::makeLand},
        {"beep", 0.15f, rate, sfx::makeBeep},
        {"start", 0.5f, rate, sfx::makeStart},
        {"click", 0.05f, rate, sfx::makeClick},
        {"pop", 0.2f, rate, sfx::makePop},
        {"bubble", 0.4f, rate, sfx::makeBubble},
        {"item", 0.5f, rate, sfx::makeItem},
        {"croak", 0.35f, rate, sfx::makeCroak},
        {"bonus", 1.2f, rate, sfx::makeBonus},
        {"catch", 0.2f, rate, sfx::makeCatch},
        {"buzz", 1.0f, rate, sfx::makeBuzz},
        {"gameover", 1.2f, rate, sfx::makeGameOver},
        {"tally", 0.6f, rate, sfx::makeTally},
        {"medal", 0.8f, rate, sfx::makeMedal},
        {"open", 0.5f, rate, sfx::makeOpen},
        {"write_ok", 0.4f, rate, sfx::makeWriteOk},
        {"write_fail", 0.4f, rate, sfx::makeWriteFail},
        {"music_title", sfx::titleTuneSeconds, rate, sfx::makeTitleTune},
        {"music_round", sfx::roundTuneSeconds, rate, sfx::makeRoundTune},
    };
}

// The %g format drops needless zeros: 0.25 is written as 0.25 and 1.0 as 1. It keeps six
// significant digits, and 32 characters are enough for any float in this form.
void appendNumber(std::ostringstream& out, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    out << buf;
}

}  // namespace

// The list is built on the first call and then kept until the program ends, so references to its
// entries stay valid. The language makes this first call thread-safe.
const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all = makePictures();
    return all;
}

const std::vector<SoundClip>& sounds() {
    static const std::vector<SoundClip> all = makeSounds();
    return all;
}

// Each call draws on its own canvas. As writeAll calls this from several threads at once, a
// drawing function must not change shared data.
art::Canvas render(const Picture& p) {
    art::Canvas c(p.width, p.height);
    p.draw(c);
    return c;
}

sfx::Sound render(const SoundClip& s) {
    sfx::Sound out = sfx::silence(s.seconds, s.rate);
    // The length is noted before make runs, because make may enlarge the buffer. The resize
    // afterwards cuts a longer result and fills a shorter one with silence.
    size_t length = out.samples.size();
    s.make(out);
    // Sounds may ring past their slot while being built; the file keeps the declared length.
    out.samples.resize(length, 0.0f);
    return out;
}

// These two functions are the single source of file names, which keeps the JSON list and the
// written files in step.
std::string pictureFile(const Picture& p) { return p.name + ".png"; }
std::string soundFile(const SoundClip& s) { return s.name + ".wav"; }

// The JSON is put together by hand and names are not escaped, so an asset name must not contain
// quotes or backslashes.
std::string manifestJson() {
    std::ostringstream out;
    out << "{\n  \"textures\": [\n";
    const auto& pics = pictures();
    // The index is needed for the separator: JSON allows no comma after the last entry, so that
    // one gets a plain line break.
    for (size_t i = 0; i < pics.size(); ++i) {
        const Picture& p = pics[i];
        out << "    {\"name\": \"" << p.name << "\", \"file\": \"" << pictureFile(p) << "\", \"width\": " << p.width
            << ", \"height\": " << p.height << ", \"repeat\": " << (p.repeat ? "true" : "false") << "}"
            << (i + 1 < pics.size() ? ",\n" : "\n");
    }
    out << "  ],\n  \"sounds\": [\n";
    const auto& snds = sounds();
    for (size_t i = 0; i < snds.size(); ++i) {
        const SoundClip& s = snds[i];
        out << "    {\"name\": \"" << s.name << "\", \"file\": \"" << soundFile(s) << "\", \"seconds\": ";
        appendNumber(out, s.seconds);
        out << "}" << (i + 1 < snds.size() ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
    return out.str();
}

// Returns true when everything was written. On failure it stores a message through error, which
// must then point to a string; on success error is left untouched.
bool writeAll(const std::string& dir, std::string* error, const std::string& contentDir) {
    std::error_code ec;
    // The error code is not examined here: if the folder cannot be made, the writes into it fail
    // and are reported below.
    std::filesystem::create_directories(dir, ec);
    // Every file is made on its own, so they are shared out over a few threads.
    const auto& pics = pictures();
    const auto& snds = sounds();
    size_t jobs = pics.size() + snds.size();
    std::atomic<size_t> next{0};
    std::mutex failMutex;
    std::string failed;
    // Sized in advance so that each worker fills its own slot without a lock and the vector never
    // moves while threads write to it.
    std::vector<ShippedPicture> shipped(pics.size());
    auto work = [&] {
        // The atomic counter hands each job number to exactly one thread, and a thread stops once
        // its number reaches jobs. Quick threads simply take more jobs, so slow pictures do not
        // hold up the rest.
        for (size_t i = next++; i < jobs; i = next++) {
            bool ok;
            std::string path;
            // Job numbers cover the pictures first, then the sounds. With 10 pictures, job 12
            // would be sound 2.
            if (i < pics.size()) {
                const Picture& p = pics[i];
                path = dir + "/" + pictureFile(p);
                // The converted pixels are stored as well as written, since the page packing after
                // the join needs them again.
                shipped[i] = {p.name, p.width, p.height, p.repeat, art::shippedRgba(render(p))};
                ok = art::writePng(shipped[i].rgba, p.width, p.height, path);
            } else {
                const SoundClip& s = snds[i - pics.size()];
                path = dir + "/" + soundFile(s);
                ok = sfx::writeWav(render(s), path);
            }
            if (!ok) {
                // Several threads may fail at once, so the message is guarded. The first failure
                // recorded is kept, and the other jobs still run.
                std::lock_guard<std::mutex> lock(failMutex);
                if (failed.empty()) failed = "cannot write " + path;
            }
        }
    };
    // The reported number of cores may be 0 when it is unknown; the clamp turns that into 1 and
    // limits large machines to 8.
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    // Counting starts at 1 because the calling thread works too: with a count of 8, seven threads
    // are started here.
    for (unsigned t = 1; t < count; ++t) threads.emplace_back(work);
    work();
    // All threads must have finished before shipped and failed are read below without the lock.
    for (std::thread& t : threads) t.join();
    // A copy of the list travels with the files, for builds that only ship this folder.
    std::ofstream list(dir + "/assets.json", std::ios::binary);
    list << manifestJson();
    if (failed.empty() && !list) failed = "cannot write " + dir + "/assets.json";
    // Pages are packed only when all earlier writes succeeded and a content folder was given. The
    // set of known names goes to the scene lookup along with that folder.
    if (failed.empty() && !contentDir.empty()) {
        std::set<std::string> names;
        for (const Picture& p : pics) names.insert(p.name);
        // The address of failed is passed on so that a problem with the pages reaches the same
        // final check as the other failures.
        writePages(packPages(shipped, picturesByScene(contentDir, names), pictureSizes(contentDir)), dir, &failed);
    }
    if (!failed.empty()) *error = failed;
    return failed.empty();
}

}  // namespace assets
