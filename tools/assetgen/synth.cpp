/*
 * Mixes voices into a float sample buffer and levels the result. Each add function lengthens the
 * buffer if its note rings past the end and adds to what is there, so voices can overlap and come
 * in any order. The filters and echo work on the whole buffer, so they affect just the voices
 * added before them. finish or finishLoop comes last: it brings the buffer back to s.length,
 * removes the offset and sets the peak.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace sfx {

namespace {

constexpr float twoPi = 6.28318530718f;

// Softens the jump of a saw or square wave so high notes don't alias into hiss.
float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

float wave(Wave w, float phase, float pulseWidth, float dt) {
    float f = phase - std::floor(phase);
    switch (w) {
        case Wave::sine: return std::sin(twoPi * f);
        case Wave::triangle: return f < 0.5f ? 4 * f - 1 : 3 - 4 * f;
        case Wave::square: {
            float v = f < pulseWidth ? 1.0f : -1.0f;
            float g = f + 1 - pulseWidth;
            // Softens the rise at phase 0 and the fall at pulseWidth; g is the phase shifted so
            // that the fall lands on 0.
            v += polyBlep(f, dt) - polyBlep(g - std::floor(g), dt);
            return 0.8f * v;
        }
        case Wave::saw: return 2 * f - 1 - polyBlep(f, dt);
    }
    return 0;
}

// Release scales whatever level the note has after its attack. With length 0.05, attack 0.002,
// decay 0.02, sustain 0.4 and release 0.025, the level at 0.0375 s is 0.4 * 0.5 = 0.2.
float envelope(const Tone& t, float at) {
    if (at < t.attack) return at / t.attack;
    float hold = t.length - t.release;
    float level = at < t.attack + t.decay ? 1 - (1 - t.sustain) * (at - t.attack) / t.decay : t.sustain;
    if (at > hold) level *= std::max(0.0f, 1 - (at - hold) / t.release);
    return level;
}

// Sound extended so notes may ring past the end; the tail is dropped or wrapped later.
void ensureLength(Sound& s, size_t n) {
    if (s.samples.size() < n) s.samples.resize(n, 0.0f);
}

uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// State-variable filter run twice per sample; its coefficient is capped where it stays stable.
struct SvFilter {
    float low = 0, band = 0, high = 0;
    float step(float in, float cutoff, float rate, float q, Filter kind) {
        // Divides by twice the rate because the loop below runs twice for each sample.
        float f = std::min(0.9f, 2 * std::sin(3.14159265f * cutoff / (2 * rate)));
        // q 0 gives full damping; towards 1 the filter rings at its cutoff.
        float damp = 2 * (1 - q);
        for (int pass = 0; pass < 2; ++pass) {
            low += f * band;
            high = in - low - damp * band;
            band += f * high;
        }
        switch (kind) {
            case Filter::lowpass: return low;
            case Filter::bandpass: return band;
            case Filter::highpass: return high;
        }
        return low;
    }
};

}  // namespace

Sound silence(float seconds, int rate) {
    Sound s;
    s.rate = rate;
    s.length = size_t(std::lround(seconds * rate));
    s.samples.assign(s.length, 0.0f);
    return s;
}

float noteHz(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

void addTone(Sound& s, const Tone& t) {
    size_t first = size_t(t.start * s.rate), count = size_t(t.length * s.rate);
    ensureLength(s, first + count);
    float end = t.freqEnd > 0 ? t.freqEnd : t.freq;
    float phase = 0;
    for (size_t i = 0; i < count; ++i) {
        float at = float(i) / s.rate;
        // A bend below 1 rushes the start of the sweep, above 1 holds it back. From 180 to 760 Hz
        // with bend 0.55, halfway in time u is about 0.68 and the pitch 481 Hz, against 370 Hz
        // with bend 1.
        float u = std::pow(float(i) / count, t.sweepBend);
        float f = t.freq * std::pow(end / t.freq, u);
        if (t.vibratoHz > 0) f *= std::pow(2.0f, t.vibratoSemitones / 12.0f * std::sin(twoPi * t.vibratoHz * at));
        // Summed sample by sample because the pitch moves; multiplying the current pitch by the
        // time would make the phase jump.
        phase += f / s.rate;
        s.samples[first + i] += t.volume * envelope(t, at) * wave(t.wave, phase, t.pulseWidth, f / s.rate);
    }
}

void addNoise(Sound& s, const Noise& n) {
    size_t first = size_t(n.start * s.rate), count = size_t(n.length * s.rate);
    ensureLength(s, first + count);
    // The added 1 keeps seed 0 from giving state 0, which the shifts and xors could never leave.
    uint32_t state = n.seed * 2654435761u + 1u;
    SvFilter filter;
    float end = n.cutoffEnd > 0 ? n.cutoffEnd : n.cutoff;
    for (size_t i = 0; i < count; ++i) {
        float at = float(i) / s.rate;
        float white = float(nextRandom(state) & 0xffff) / 32768.0f - 1.0f;
        float cutoff = n.cutoff * std::pow(end / n.cutoff, float(i) / count);
        float v = filter.step(white, cutoff, float(s.rate), n.resonance, n.filter);
        // Here release is a time constant running from the start, not a closing fade as in a tone.
        float env = std::min(1.0f, at / n.attack) * std::exp(-at / n.release);
        float tailFade = std::min(1.0f, float(count - i) / (0.004f * s.rate));
        s.samples[first + i] += n.volume * env * tailFade * v;
    }
}

void addMallet(Sound& s, float start, float freq, float volume, float decay) {
    // Four decay times leave about 2 percent of the slowest partial, which tailFade then takes
    // down.
    size_t first = size_t(start * s.rate), count = size_t(decay * 4 * s.rate);
    ensureLength(s, first + count);
    const float ratios[] = {1.0f, 4.0f, 9.9f};
    const float levels[] = {1.0f, 0.28f, 0.06f};
    const float decays[] = {1.0f, 0.35f, 0.15f};
    for (size_t i = 0; i < count; ++i) {
        float at = float(i) / s.rate;
        float v = 0;
        for (int k = 0; k < 3; ++k) {
            // Skips partials close to or above half the rate, which would fold back as false lower
            // tones.
            if (freq * ratios[k] > s.rate * 0.45f) continue;
            v += levels[k] * std::exp(-at / (decay * decays[k])) * std::sin(twoPi * freq * ratios[k] * at);
        }
        float attack = std::min(1.0f, at / 0.002f);
        float tailFade = std::min(1.0f, float(count - i) / (0.01f * s.rate));
        s.samples[first + i] += volume * attack * tailFade * v;
    }
}

void addBell(Sound& s, float start, float freq, float volume, float decay) {
    size_t first = size_t(start * s.rate), count = size_t(decay * 4 * s.rate);
    ensureLength(s, first + count);
    const float ratios[] = {1.0f, 2.01f, 3.0f, 4.17f, 5.43f};
    const float levels[] = {1.0f, 0.5f, 0.3f, 0.18f, 0.1f};
    const float decays[] = {1.0f, 0.7f, 0.5f, 0.35f, 0.25f};
    for (size_t i = 0; i < count; ++i) {
        float at = float(i) / s.rate;
        float v = 0;
        for (int k = 0; k < 5; ++k) {
            if (freq * ratios[k] > s.rate * 0.45f) continue;
            v += levels[k] * std::exp(-at / (decay * decays[k])) * std::sin(twoPi * freq * ratios[k] * at);
        }
        float attack = std::min(1.0f, at / 0.003f);
        float tailFade = std::min(1.0f, float(count - i) / (0.01f * s.rate));
        // The levels add up to 2.08, so the 0.5 holds a bell to about 1.04 times its volume.
        s.samples[first + i] += volume * 0.5f * attack * tailFade * v;
    }
}

void lowpass(Sound& s, float cutoff) {
    float a = 1 - std::exp(-twoPi * cutoff / s.rate), y = 0;
    for (float& v : s.samples) v = y += a * (v - y);
}

void highpass(Sound& s, float cutoff) {
    float a = std::exp(-twoPi * cutoff / s.rate), prevIn = 0, prevOut = 0;
    for (float& v : s.samples) {
        float out = a * (prevOut + v - prevIn);
        prevIn = v;
        v = prevOut = out;
    }
}

// Each repeat feeds the next: with feedback 0.3 and mix 0.4 the first comes back at 0.12 and the
// second at 0.036. The buffer isn't lengthened, so repeats past its end are dropped.
void echo(Sound& s, float delay, float feedback, float mix) {
    size_t d = size_t(delay * s.rate);
    std::vector<float> wet(s.samples.size(), 0.0f);
    for (size_t i = d; i < s.samples.size(); ++i) wet[i] = (s.samples[i - d] + wet[i - d]) * feedback;
    for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] += wet[i] * mix;
}

namespace {
void setPeak(Sound& s, float peakDb) {
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::abs(v));
    if (peak <= 0) return;
    float gain = std::pow(10.0f, peakDb / 20.0f) / peak;
    for (float& v : s.samples) v *= gain;
}
void removeMean(Sound& s) {
    double sum = 0;
    for (float v : s.samples) sum += v;
    float mean = float(sum / std::max<size_t>(1, s.samples.size()));
    for (float& v : s.samples) v -= mean;
}
}  // namespace

// Order matters: cutting first lets the fades shape the real end, and the peak is set last because
// the steps before it change the level.
void finish(Sound& s, float peakDb) {
    s.samples.resize(s.length, 0.0f);
    highpass(s, 25);
    removeMean(s);
    size_t n = s.samples.size();
    size_t in = std::min(n, size_t(0.002f * s.rate)), out = std::min(n, size_t(0.012f * s.rate));
    for (size_t i = 0; i < in; ++i) s.samples[i] *= float(i) / in;
    for (size_t i = 0; i < out; ++i) s.samples[n - 1 - i] *= float(i) / out;
    setPeak(s, peakDb);
}

void finishLoop(Sound& s, float peakDb) {
    // Folds the ringing tail onto the start, where it would sound on the next pass.
    for (size_t i = s.length; i < s.samples.size(); ++i) s.samples[i % s.length] += s.samples[i];
    s.samples.resize(s.length);
    removeMean(s);
    setPeak(s, peakDb);
}

}  // namespace sfx
