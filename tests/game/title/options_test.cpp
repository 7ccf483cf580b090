/*
 * Checks what the sound toggle and the frog colour buttons leave in the settings, and the picture,
 * volume or check-mark position that goes with it. Stored values go in before boot and taps come
 * from script lines, so each result is read at a known frame. Each sound case has a run of its
 * own, while the colour cases share one and follow on from each other.
 */
#include <gtest/gtest.h>

#include "common/run_helpers.h"

namespace {

std::string shownPicture(headless::Run& run) { return test::object(run, "soundToggle")->renderer()->shownTexture(); }

TEST(soundSet, firstRunStartsWithSoundOn) {
    headless::Run run(test::options(0));
    run.boot();
    EXPECT_EQ(run.settings().getInt("FirstPlay"), 1);  // on creation, before any start
    run.stepTo(1);
    EXPECT_EQ(run.settings().getInt("Sound"), 1);
    EXPECT_FLOAT_EQ(run.engine().masterVolume(), 1);
    EXPECT_EQ(shownPicture(run), "btn_sound_on");
}

TEST(soundSet, storedChoiceIsAppliedOnStartAndOneReleaseFlipsIt) {
    struct Case {
        int stored;
        const char* firstPicture;
        float firstVolume;
        int afterTap;
        const char* tappedPicture;
    };
    // Of the values tried only 1 sounds: 0 and 2 both start silent with the off picture, and the
    // tap at frame 5 turns either into 1.
    for (auto c : std::initializer_list<Case>{{0, "btn_sound_off", 0, 1, "btn_sound_on"},
                                              {2, "btn_sound_off", 0, 1, "btn_sound_on"},
                                              {1, "btn_sound_on", 1, 0, "btn_sound_off"}}) {
        SCOPED_TRACE(c.stored);
        headless::Run run(test::options(0));
        run.settings().setInt("FirstPlay", 1);
        run.settings().setInt("Sound", c.stored);
        run.addScript("@5 tap soundToggle\n");
        run.boot();
        run.stepTo(1);
        EXPECT_EQ(run.settings().getInt("Sound"), c.stored);  // stored back unchanged, 2 included
        EXPECT_EQ(shownPicture(run), c.firstPicture);
        EXPECT_FLOAT_EQ(run.engine().masterVolume(), c.firstVolume);
        run.stepTo(6);
        EXPECT_EQ(run.settings().getInt("Sound"), c.afterTap);
        EXPECT_EQ(shownPicture(run), c.tappedPicture);
        EXPECT_FLOAT_EQ(run.engine().masterVolume(), static_cast<float>(c.afterTap));
    }
}

TEST(selectFrog, everyVisitStartsAtColourZeroAndAButtonMovesTheCheckMark) {
    headless::Run run(test::options(0));
    run.settings().setInt("frogColor", 4);
    run.boot();
    run.stepTo(1);
    EXPECT_EQ(run.settings().getInt("frogColor"), 0);
    engine::SceneObject* check = test::object(run, "colorChk");
    // Read after the start has reset the colour to 0, so this is the mark's place for colour 0,
    // which the last case expects back.
    engine::Vec3 home = check->position();

    struct Case {
        int id;
        engine::Vec3 at;
    };
    long long frame = 1;
    // Colour 0 comes last because the mark begins there: as the first case it would pass without
    // any move.
    for (auto c : std::initializer_list<Case>{{3, {-50.36f, -0.7f, 1}},
                                              {1, {-48.55f, -0.7f, 1}},
                                              {4, {-51.27f, -0.7f, 1}},
                                              {2, {-49.45f, -0.7f, 1}},
                                              {0, home}}) {
        SCOPED_TRACE(c.id);
        // The tap lies two frames ahead and the check two frames after it: from frame 1, tap at 3
        // and look at 5, then tap at 7.
        run.addScript("@" + std::to_string(frame + 2) + " tap colorBtn" + std::to_string(c.id) + "\n");
        frame += 4;
        run.stepTo(frame);
        EXPECT_EQ(run.settings().getInt("frogColor"), c.id);
        EXPECT_EQ(check->position(), c.at);
    }
}

}  // namespace
