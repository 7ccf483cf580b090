#pragma once
// A tiny synthesiser: tones with sweeps and envelopes, filtered noise, mallets and bells.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sfx {

struct Sound {
    int rate = 22050;
    size_t length = 0;  // samples in the finished sound; voices may ring past it while building
    std::vector<float> samples;
};

Sound silence(float seconds, int rate);

enum class Wave { sine, triangle, square, saw };

struct Tone {
    float start = 0, length = 0.2f;  // seconds
    float freq = 440, freqEnd = 0;   // freqEnd 0 keeps the pitch steady
    float sweepBend = 1;             // >1 bends the sweep late, <1 early
    Wave wave = Wave::sine;
    float volume = 0.5f;
    float attack = 0.005f, decay = 0.05f, sustain = 0.7f, release = 0.05f;
    float vibratoHz = 0, vibratoSemitones = 0;
    float pulseWidth = 0.5f;  // square only
};
void addTone(Sound& s, const Tone& t);

enum class Filter { lowpass, bandpass, highpass };

struct Noise {
    float start = 0, length = 0.2f;
    float volume = 0.5f;
    float attack = 0.005f, release = 0.1f;  // release is the exponential tail length
    Filter filter = Filter::lowpass;
    float cutoff = 2000, cutoffEnd = 0;  // cutoffEnd 0 keeps it steady
    float resonance = 0.5f;              // 0 soft .. 0.95 ringing
    uint32_t seed = 1;
};
void addNoise(Sound& s, const Noise& n);

// A wooden mallet note (marimba-like partials with quick decay).
void addMallet(Sound& s, float start, float freq, float volume, float decay = 0.35f);
// A bright bell or chime with slightly inharmonic partials.
void addBell(Sound& s, float start, float freq, float volume, float decay = 0.5f);

float noteHz(int midiNote);

void lowpass(Sound& s, float cutoff);
void highpass(Sound& s, float cutoff);
// Feeds a delayed copy back in, for a little space.
void echo(Sound& s, float delaySeconds, float feedback, float mix);
// Cuts to length, removes DC, fades the edges against clicks and sets the peak level.
void finish(Sound& s, float peakDb = -3.0f);
// For loops: folds anything ringing past the length back onto the start, then removes DC
// and sets the peak, so the end runs seamlessly into the beginning.
void finishLoop(Sound& s, float peakDb = -3.0f);

}  // namespace sfx
