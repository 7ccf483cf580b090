// Two short looping tunes: a gentle marimba for the title, a bouncy one for the round.
#include <vector>

#include "sounds.h"

// Tone tables: one tone per line reads better than one field per line.
// clang-format off
namespace sfx {

namespace {

// Marks a slot where no new note starts. The note numbers in the tables are all positive, so -1
// cannot clash with one.
constexpr int rest = -1;

// Notes are semitone numbers: the tunes add 12 for an octave and 7 for a fifth. Read as MIDI
// notes, the title's four chords are C, A minor, F and G.
struct Chord {
    int root;           // bass note
    int notes[3];       // chord tones for the accompaniment
};

// Eight eighth-note slots per bar; a note rings until the next one starts.
using Bar = std::vector<int>;

// Counts the note's own slot plus the rests after it, stopping at three slots or the bar's end. In
// the title's fourth bar, 79 in slot 4 has three rests behind it: held goes 1, 2, 3 and stops,
// giving three eighths, not four. Each bar must hold eight entries, as they are indexed without a
// check.
float slotLength(const std::vector<Bar>& melody, size_t bar, size_t slot, float eighth) {
    int held = 1;
    for (size_t k = slot + 1; k < 8 && melody[bar][k] == rest && held < 3; ++k) ++held;
    return held * eighth;
}

}  // namespace

void makeTitleTune(Sound& s) {
    const float eighth = titleTuneSeconds / (8 * 8);  // 8 bars of 8 eighths
    const std::vector<Chord> chords{{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}}};
    const std::vector<Bar> melody{
        {76, rest, 79, rest, 81, 79, 76, rest}, {72, rest, 74, 76, rest, rest, 72, rest},
        {77, rest, 76, 74, 72, rest, 69, rest}, {71, rest, 74, rest, 79, rest, rest, rest},
        {76, rest, 79, rest, 84, 83, 81, 79},   {81, rest, 79, 76, rest, rest, 76, rest},
        {77, 76, 74, rest, 72, rest, 74, rest}, {71, rest, 74, rest, 72, rest, rest, rest}};
    for (size_t bar = 0; bar < 8; ++bar) {
        const Chord& ch = chords[bar % 4];
        float t0 = bar * 8 * eighth;
        addMallet(s, t0, noteHz(ch.root), 0.45f, 0.5f);
        addMallet(s, t0 + 4 * eighth, noteHz(ch.root + 7), 0.3f, 0.4f);
        // Rolling chord tones underneath.
        for (int k = 0; k < 8; ++k) {
            // The indices come out as 0, 1, 2, 1, 1, 2, 0, 1, so the first chord plays 60, 64, 67,
            // 64, 64, 67, 60, 64. Even slots are a little louder, which marks the beat.
            int note = ch.notes[(k == 3 || k == 7) ? 1 : k % 3];
            addMallet(s, t0 + k * eighth, noteHz(note), k % 2 ? 0.12f : 0.16f, 0.22f);
        }
        for (size_t k = 0; k < 8; ++k) {
            int note = melody[bar][k];
            if (note == rest) continue;
            float at = t0 + k * eighth;
            addMallet(s, at, noteHz(note), 0.42f, 0.3f);
            // This faint tone an octave up is the part that follows slotLength; the mallet stroke
            // gets the same arguments for long and short notes, pitch aside.
            addTone(s, {.start = at, .length = slotLength(melody, bar, k, eighth), .freq = noteHz(note + 12), .volume = 0.04f,
                        .attack = 0.01f, .decay = 0.1f, .sustain = 0.4f, .release = 0.08f});
        }
    }
    // The echo comes before the low-pass so that its repeats are softened too, and finishLoop
    // comes last so that it works on the finished mix.
    echo(s, eighth * 3, 0.25f, 0.25f);
    lowpass(s, 6000);
    finishLoop(s, -4);
}

void makeRoundTune(Sound& s) {
    const float eighth = roundTuneSeconds / (8 * 8);
    const std::vector<Chord> chords{{48, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}};
    const std::vector<Bar> melody{
        {72, rest, 76, 79, rest, 76, 79, 81}, {79, rest, 74, rest, 71, 74, rest, rest},
        {76, rest, 72, 76, rest, 81, 79, 76}, {77, rest, rest, 76, 74, rest, 72, rest},
        {72, 72, 76, 79, 84, rest, 83, 81},   {79, rest, 74, 79, rest, 83, rest, 79},
        {81, rest, 79, 76, 72, rest, 76, rest}, {74, rest, 72, rest, 71, rest, 74, rest}};
    for (size_t bar = 0; bar < 8; ++bar) {
        const Chord& ch = chords[bar % 4];
        float t0 = bar * 8 * eighth;
        for (int beat = 0; beat < 4; ++beat) {
            float at = t0 + beat * 2 * eighth;
            int bass = ch.root + (beat % 2 ? 12 : 0);
            addTone(s, {.start = at, .length = eighth * 1.6f, .freq = noteHz(bass), .wave = Wave::triangle, .volume = 0.4f,
                        .attack = 0.003f, .decay = 0.08f, .sustain = 0.5f, .release = 0.06f});
            // Beats 0 and 2 get a thump sliding from 150 to 45 Hz, the other two a noise burst.
            // Burst seeds run from 1 to 59 and hi-hat seeds from 100 to 159, so no two hits share
            // one.
            if (beat % 2 == 0)
                addTone(s, {.start = at, .length = 0.09f, .freq = 150, .freqEnd = 45, .volume = 0.5f, .attack = 0.001f,
                            .decay = 0.04f, .sustain = 0.3f, .release = 0.04f});
            else
                addNoise(s, {.start = at, .length = 0.1f, .volume = 0.22f, .attack = 0.001f, .release = 0.04f,
                             .filter = Filter::bandpass, .cutoff = 1800, .resonance = 0.3f, .seed = uint32_t(bar * 8 + beat)});
            // Offbeat chord stab and hi-hat.
            float off = at + eighth;
            for (int note : ch.notes)
                addTone(s, {.start = off, .length = eighth * 0.7f, .freq = noteHz(note), .wave = Wave::square, .volume = 0.035f,
                            .attack = 0.002f, .decay = 0.05f, .sustain = 0.4f, .release = 0.03f, .pulseWidth = 0.35f});
            addNoise(s, {.start = off, .length = 0.04f, .volume = 0.1f, .attack = 0.001f, .release = 0.012f,
                         .filter = Filter::highpass, .cutoff = 7000, .seed = uint32_t(100 + bar * 8 + beat)});
        }
        for (size_t k = 0; k < 8; ++k) {
            int note = melody[bar][k];
            if (note == rest) continue;
            // A tenth of the held time is left off so that repeated notes, such as the 72, 72
            // opening the fifth bar, stay apart.
            float at = t0 + k * eighth, len = slotLength(melody, bar, k, eighth) * 0.9f;
            addTone(s, {.start = at, .length = len, .freq = noteHz(note), .wave = Wave::square, .volume = 0.12f, .attack = 0.004f,
                        .decay = 0.06f, .sustain = 0.55f, .release = 0.04f, .vibratoHz = 6, .vibratoSemitones = 0.08f,
                        .pulseWidth = 0.25f});
            addTone(s, {.start = at, .length = len, .freq = noteHz(note - 12), .wave = Wave::triangle, .volume = 0.16f,
                        .attack = 0.004f, .decay = 0.06f, .sustain = 0.6f, .release = 0.04f});
        }
    }
    echo(s, eighth * 3, 0.2f, 0.2f);
    lowpass(s, 7000);
    finishLoop(s, -4);
}

}  // namespace sfx
// clang-format on
