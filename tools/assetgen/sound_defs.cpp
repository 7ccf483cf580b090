// The game's sound effects, each built from a few synth voices.
#include <cmath>

#include "noise.h"
#include "sounds.h"

// Tone tables: one tone per line reads better than one field per line.
// clang-format off
namespace sfx {

namespace {

constexpr float pi = 3.14159265f;
constexpr float twoPi = 6.28318530718f;

// Rises to 1.8 times its pitch, fastest at the start because the bend is below 1. Decay ends at
// 0.022 s, just before release begins at 0.025 s.
void droplet(Sound& s, float at, float freq, float volume) {
    addTone(s, {.start = at, .length = 0.05f, .freq = freq, .freqEnd = freq * 1.8f, .sweepBend = 0.7f, .volume = volume,
                .attack = 0.002f, .decay = 0.02f, .sustain = 0.4f, .release = 0.025f});
}

}  // namespace

void makeJump(Sound& s) {
    addTone(s, {.start = 0, .length = 0.24f, .freq = 180, .freqEnd = 760, .sweepBend = 0.55f, .wave = Wave::triangle,
                .volume = 0.6f, .attack = 0.004f, .decay = 0.08f, .sustain = 0.55f, .release = 0.1f,
                .vibratoHz = 22, .vibratoSemitones = 0.8f});
    // Follows the first tone about an octave higher at 0.3 of its volume, and stops 0.04 s sooner.
    addTone(s, {.start = 0, .length = 0.2f, .freq = 360, .freqEnd = 1500, .sweepBend = 0.55f, .volume = 0.18f,
                .attack = 0.004f, .decay = 0.06f, .sustain = 0.4f, .release = 0.08f});
    finish(s);
}

void makeSplash(Sound& s) {
    // A low body of water, a short bright spray on top, then drops falling back.
    addNoise(s, {.start = 0, .length = 0.6f, .volume = 1.0f, .attack = 0.003f, .release = 0.14f, .filter = Filter::lowpass,
                 .cutoff = 2600, .cutoffEnd = 350, .resonance = 0.2f, .seed = 3});
    // Its own seed gives a different hiss from the layer above, and the short release leaves under
    // 6 percent of it by 0.1 s.
    addNoise(s, {.start = 0, .length = 0.2f, .volume = 0.35f, .attack = 0.002f, .release = 0.035f, .filter = Filter::highpass,
                 .cutoff = 4000, .resonance = 0.2f, .seed = 5});
    addTone(s, {.start = 0, .length = 0.12f, .freq = 320, .freqEnd = 80, .volume = 0.55f, .attack = 0.002f, .decay = 0.05f,
                .sustain = 0.3f, .release = 0.05f});
    art::Random rnd(9);
    // Volumes step down from 0.3 to 0.156 in loop order, but the start times are random, so the
    // loudest drop need not come first.
    for (int i = 0; i < 7; ++i) droplet(s, 0.07f + rnd.next() * 0.4f, rnd.range(900, 2000), 0.3f * (1 - i * 0.08f));
    finish(s);
}

void makeLand(Sound& s) {
    // With release 0.03 the noise has died to about 2 percent when its 0.12 s run out.
    addNoise(s, {.start = 0, .length = 0.12f, .volume = 0.9f, .attack = 0.002f, .release = 0.03f, .filter = Filter::lowpass,
                 .cutoff = 1400, .cutoffEnd = 300, .resonance = 0.5f, .seed = 7});
    addTone(s, {.start = 0, .length = 0.09f, .freq = 170, .freqEnd = 80, .volume = 0.6f, .attack = 0.002f, .decay = 0.03f,
                .sustain = 0.3f, .release = 0.05f});
    // Sets the peak at -5 dB, about 0.56 of full scale.
    finish(s, -5);
}

void makeBeep(Sound& s) {
    addTone(s, {.start = 0, .length = 0.14f, .freq = 880, .volume = 0.5f, .attack = 0.003f, .decay = 0.04f, .sustain = 0.6f,
                .release = 0.05f});
    addTone(s, {.start = 0, .length = 0.14f, .freq = 1760, .wave = Wave::triangle, .volume = 0.15f, .attack = 0.003f,
                .decay = 0.03f, .sustain = 0.3f, .release = 0.05f});
    finish(s, -4);
}

void makeStart(Sound& s) {
    addBell(s, 0.0f, noteHz(84), 0.6f, 0.12f);
    addTone(s, {.start = 0.0f, .length = 0.12f, .freq = noteHz(84), .wave = Wave::triangle, .volume = 0.3f});
    // Seven semitones above the first bell. A bell is rendered for four times its decay, here 0.8
    // s, and finish cuts whatever passes the sound's length.
    addBell(s, 0.11f, noteHz(91), 0.7f, 0.2f);
    addTone(s, {.start = 0.11f, .length = 0.38f, .freq = noteHz(91), .wave = Wave::triangle, .volume = 0.3f, .decay = 0.1f,
                .sustain = 0.5f, .release = 0.2f, .vibratoHz = 7, .vibratoSemitones = 0.2f});
    addTone(s, {.start = 0.11f, .length = 0.38f, .freq = noteHz(79), .wave = Wave::square, .volume = 0.08f, .decay = 0.1f,
                .sustain = 0.5f, .release = 0.2f});
    finish(s);
}

void makeClick(Sound& s) {
    addNoise(s, {.start = 0, .length = 0.012f, .volume = 0.6f, .attack = 0.0005f, .release = 0.004f, .filter = Filter::highpass,
                 .cutoff = 3000, .seed = 11});
    addTone(s, {.start = 0, .length = 0.03f, .freq = 1800, .freqEnd = 900, .volume = 0.5f, .attack = 0.001f, .decay = 0.01f,
                .sustain = 0.3f, .release = 0.015f});
    finish(s, -6);
}

void makePop(Sound& s) {
    addTone(s, {.start = 0, .length = 0.09f, .freq = 260, .freqEnd = 1000, .sweepBend = 0.6f, .volume = 0.7f, .attack = 0.002f,
                .decay = 0.03f, .sustain = 0.5f, .release = 0.05f});
    // Enters at 0.05 s, while the first tone is in its release from 0.04 to 0.09 s, so the two
    // join without a gap.
    addTone(s, {.start = 0.05f, .length = 0.14f, .freq = 1300, .freqEnd = 1500, .wave = Wave::triangle, .volume = 0.2f,
                .attack = 0.002f, .decay = 0.04f, .sustain = 0.3f, .release = 0.09f});
    addNoise(s, {.start = 0, .length = 0.02f, .volume = 0.3f, .attack = 0.001f, .release = 0.006f, .filter = Filter::highpass,
                 .cutoff = 2500, .seed = 13});
    finish(s);
}

void makeBubble(Sound& s) {
    art::Random rnd(21);
    float at = 0.0f;
    // Both limits count: steps of up to 0.07 s could put the seventh bubble at 0.42 s, while the
    // time limit makes each one start before 0.33 s and so end before 0.39 s.
    for (int i = 0; i < 7 && at < 0.33f; ++i) {
        float f = rnd.range(260, 520);
        // A bend above 1 holds the pitch low and hurries the rise at the end, the reverse of
        // droplet.
        addTone(s, {.start = at, .length = 0.06f, .freq = f, .freqEnd = f * 2.2f, .sweepBend = 1.6f, .volume = 0.6f * (1 - i * 0.08f),
                    .attack = 0.003f, .decay = 0.02f, .sustain = 0.6f, .release = 0.03f});
        at += rnd.range(0.035f, 0.07f);
    }
    // Runs after the loop so it covers every bubble, and before finish, which sets the peak.
    lowpass(s, 3000);
    finish(s, -4);
}

void makeItem(Sound& s) {
    const int notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) {
        // Bells start 0.055 s apart but ring for 0.48 s, so the four notes of a rising C major
        // chord build up on each other.
        addBell(s, i * 0.055f, noteHz(notes[i]), 0.5f, 0.12f);
        addTone(s, {.start = i * 0.055f, .length = 0.08f, .freq = noteHz(notes[i]), .wave = Wave::square, .volume = 0.07f,
                    .attack = 0.002f, .decay = 0.03f, .sustain = 0.4f, .release = 0.03f, .pulseWidth = 0.25f});
    }
    // Starts just ahead of the last note, which comes at 0.165 s, and swells under it.
    addNoise(s, {.start = 0.15f, .length = 0.3f, .volume = 0.12f, .attack = 0.02f, .release = 0.1f, .filter = Filter::highpass,
                 .cutoff = 7000, .seed = 17});
    finish(s);
}

void makeCroak(Sound& s) {
    // A buzzy low voice chopped by fast pulses, shaped by a throat-like resonance.
    size_t n = s.samples.size();
    float phase = 0, low = 0, band = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / s.rate;
        // Pitch climbs from 95 Hz to 135 Hz at 0.15 s and is back by 0.3 s; from then on min holds
        // the sine's argument at pi, so it stays there.
        float f = 95 + 40 * std::sin(pi * std::min(1.0f, t / 0.3f));
        phase += f / s.rate;
        float saw = 2 * (phase - std::floor(phase)) - 1;
        float pulse = 0.5f + 0.5f * std::sin(twoPi * 28 * t);
        // Full level from 0.02 s to 0.24 s, then a fade that reaches zero at 0.33 s. The inner max
        // keeps the fade from acting before 0.24 s.
        float env = std::min(1.0f, t / 0.02f) * std::max(0.0f, 1 - std::max(0.0f, t - 0.24f) / 0.09f);
        // Squaring the pulse narrows its peaks: halfway up, 0.5 becomes 0.25, which widens the
        // gaps between the 28 beats a second.
        float in = saw * pulse * pulse * env;
        float cutoff = 700 + 300 * std::sin(pi * std::min(1.0f, t / 0.3f));
        // Worked out again for each sample because the cutoff moves between 700 and 1000 Hz.
        float k = 2 * std::sin(pi * cutoff / s.rate);
        // low uses the previous sample's band, high needs the new low, and band needs the new
        // high, so these updates must keep their order.
        low += k * band;
        float high = in - low - 0.5f * band;
        band += k * high;
        s.samples[i] += band * 0.8f + low * 0.3f;
    }
    finish(s);
}

void makeBonus(Sound& s) {
    const int melody[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) {
        float at = i * 0.11f;
        addTone(s, {.start = at, .length = 0.1f, .freq = noteHz(melody[i] + 12), .wave = Wave::square, .volume = 0.14f,
                    .attack = 0.003f, .decay = 0.03f, .sustain = 0.6f, .release = 0.03f, .pulseWidth = 0.3f});
        addMallet(s, at, noteHz(melody[i]), 0.45f, 0.1f);
    }
    // The held chord enters at 0.46 s, just after the last melody tone ends at 0.43 s.
    for (int note : {72, 76, 79, 84}) {
        addTone(s, {.start = 0.46f, .length = 0.72f, .freq = noteHz(note), .wave = Wave::triangle, .volume = 0.2f, .attack = 0.01f,
                    .decay = 0.15f, .sustain = 0.6f, .release = 0.35f, .vibratoHz = 6, .vibratoSemitones = 0.15f});
    }
    addTone(s, {.start = 0.46f, .length = 0.7f, .freq = noteHz(96), .wave = Wave::square, .volume = 0.06f, .attack = 0.01f,
                .decay = 0.1f, .sustain = 0.5f, .release = 0.3f, .vibratoHz = 6, .vibratoSemitones = 0.2f, .pulseWidth = 0.25f});
    addBell(s, 0.46f, noteHz(96), 0.35f, 0.25f);
    addNoise(s, {.start = 0.46f, .length = 0.4f, .volume = 0.12f, .attack = 0.005f, .release = 0.12f, .filter = Filter::highpass,
                 .cutoff = 6000, .seed = 19});
    // Must follow all the voices, because it repeats what is already in the buffer.
    echo(s, 0.12f, 0.3f, 0.4f);
    finish(s);
}

void makeCatch(Sound& s) {
    addTone(s, {.start = 0, .length = 0.11f, .freq = 1400, .freqEnd = 260, .sweepBend = 0.8f, .volume = 0.5f, .attack = 0.003f,
                .decay = 0.04f, .sustain = 0.6f, .release = 0.04f});
    addNoise(s, {.start = 0, .length = 0.1f, .volume = 0.4f, .attack = 0.005f, .release = 0.04f, .filter = Filter::bandpass,
                 .cutoff = 2500, .cutoffEnd = 600, .resonance = 0.6f, .seed = 23});
    // The falling tone above ends at 0.11 s, and this thump and the click after it land at that
    // moment.
    addTone(s, {.start = 0.11f, .length = 0.06f, .freq = 500, .freqEnd = 160, .volume = 0.6f, .attack = 0.001f, .decay = 0.02f,
                .sustain = 0.3f, .release = 0.03f});
    addNoise(s, {.start = 0.11f, .length = 0.02f, .volume = 0.5f, .attack = 0.0005f, .release = 0.006f, .filter = Filter::highpass,
                 .cutoff = 2000, .seed = 29});
    finish(s);
}

void makeBuzz(Sound& s) {
    // Whole numbers of cycles per second throughout, so one second loops without a seam.
    // The filter runs over two passes and keeps the second, settled one.
    size_t n = s.samples.size();
    std::vector<float> two(n * 2);
    float low = 0, band = 0;
    for (size_t i = 0; i < two.size(); ++i) {
        // Taking i % n feeds the same input twice, so the second pass starts from the filter state
        // the first left behind and its end leads into its beginning.
        float t = float(i % n) / s.rate;
        // Running phase of a pitch wobbling around 190 Hz at 3 and 7 Hz.
        float phase = 190 * t - 8 / (twoPi * 3) * std::cos(twoPi * 3 * t) - 4 / (twoPi * 7) * std::cos(twoPi * 7 * t);
        float saw = 2 * (phase - std::floor(phase)) - 1;
        float wing = 0.6f + 0.4f * std::sin(twoPi * 45 * t);
        float swell = 0.75f + 0.25f * std::sin(twoPi * 2 * t);
        float in = saw * wing * swell;
        float k = 2 * std::sin(pi * 900 / s.rate);
        low += k * band;
        float high = in - low - 0.9f * band;
        band += k * high;
        two[i] = band * 0.7f + low * 0.3f;
    }
    // Replaces the samples instead of adding, so anything put in the buffer earlier is lost.
    for (size_t i = 0; i < n; ++i) s.samples[i] = two[n + i];
    // finishLoop leaves out the end fades of finish, which would be heard as a dip on each pass.
    finishLoop(s, -6);
}

void makeGameOver(Sound& s) {
    const int notes[] = {79, 78, 76, 74};
    for (int i = 0; i < 4; ++i) {
        addMallet(s, i * 0.16f, noteHz(notes[i]), 0.5f, 0.2f);
        addTone(s, {.start = i * 0.16f, .length = 0.14f, .freq = noteHz(notes[i]), .wave = Wave::triangle, .volume = 0.25f,
                    .attack = 0.004f, .decay = 0.05f, .sustain = 0.5f, .release = 0.05f});
    }
    // Starts after the fourth note has ended at 0.62 s. The bend of 2.5 delays the slide: halfway
    // through, the pitch has dropped about 0.9 of its 5 semitones.
    addTone(s, {.start = 0.66f, .length = 0.52f, .freq = noteHz(72), .freqEnd = noteHz(67), .sweepBend = 2.5f, .wave = Wave::triangle,
                .volume = 0.4f, .attack = 0.01f, .decay = 0.1f, .sustain = 0.7f, .release = 0.25f, .vibratoHz = 5,
                .vibratoSemitones = 0.4f});
    addMallet(s, 0.66f, noteHz(60), 0.4f, 0.3f);
    finish(s);
}

void makeTally(Sound& s) {
    addBell(s, 0, noteHz(93), 0.6f, 0.16f);
    addBell(s, 0.05f, noteHz(100), 0.3f, 0.12f);
    addTone(s, {.start = 0, .length = 0.05f, .freq = noteHz(93), .wave = Wave::square, .volume = 0.06f, .attack = 0.001f,
                .decay = 0.02f, .sustain = 0.3f, .release = 0.02f});
    finish(s, -4);
}

void makeMedal(Sound& s) {
    const int notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) addBell(s, i * 0.08f, noteHz(notes[i]), 0.5f, 0.22f);
    // Ten quiet bells cycle through notes 100, 104 and 108, fading from 0.12 to about 0.034; the
    // last starts at 0.615 s.
    for (int i = 0; i < 10; ++i) addBell(s, 0.3f + i * 0.035f, noteHz(100 + (i % 3) * 4), 0.12f * (1 - i * 0.08f), 0.06f);
    echo(s, 0.09f, 0.3f, 0.3f);
    finish(s);
}

void makeOpen(Sound& s) {
    // Attack and release both run from the start of a noise, so this swell is loudest at 0.12 s,
    // at about 0.28 of its volume, not at the end of the attack.
    addNoise(s, {.start = 0, .length = 0.5f, .volume = 1.0f, .attack = 0.16f, .release = 0.12f, .filter = Filter::bandpass,
                 .cutoff = 300, .cutoffEnd = 3000, .resonance = 0.85f, .seed = 31});
    addTone(s, {.start = 0.05f, .length = 0.3f, .freq = 300, .freqEnd = 700, .volume = 0.08f, .attack = 0.1f, .decay = 0.1f,
                .sustain = 0.6f, .release = 0.15f});
    finish(s, -5);
}

void makeWriteOk(Sound& s) {
    addBell(s, 0, noteHz(88), 0.5f, 0.12f);
    addBell(s, 0.1f, noteHz(93), 0.6f, 0.2f);
    addTone(s, {.start = 0.1f, .length = 0.28f, .freq = noteHz(81), .wave = Wave::triangle, .volume = 0.2f, .decay = 0.08f,
                .sustain = 0.5f, .release = 0.15f});
    finish(s);
}

void makeWriteFail(Sound& s) {
    for (int i = 0; i < 2; ++i) {
        // The lower note comes second, so the pair falls by about three semitones.
        float f = i ? 185.0f : 220.0f;
        addTone(s, {.start = i * 0.17f, .length = 0.15f, .freq = f, .wave = Wave::triangle, .volume = 0.5f, .attack = 0.01f,
                    .decay = 0.05f, .sustain = 0.7f, .release = 0.06f});
        addTone(s, {.start = i * 0.17f, .length = 0.15f, .freq = f * 1.5f, .wave = Wave::square, .volume = 0.06f, .attack = 0.01f,
                    .decay = 0.05f, .sustain = 0.6f, .release = 0.06f});
    }
    // Dulls the upper harmonics of the square waves, so it has to come after both notes.
    lowpass(s, 1800);
    finish(s, -5);
}

}  // namespace sfx
// clang-format on
