/*
 * Loads every readable clip into an OpenAL buffer up front and plays them through a fixed pool of
 * voices. play takes a voice for a caller's source number, stop finds it again by that number, and
 * update lets the number go once the sound has ended. context_ is set only when sound has started;
 * while it is null, calls return early and the game runs silent.
 */
#include "engine/platform/openal/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "engine/platform/openal/wav.h"

namespace engine {

OpenAlAudio::OpenAlAudio(const AssetManifest& manifest, OpenAlAudioDesc desc) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        log_.once("no sound device; the game runs silent");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        log_.once("cannot start sound on this device; the game runs silent");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return;
    }
    device_ = device;
    context_ = context;
    if (!manifest.ok()) log_.once(manifest.error() + "; no sounds");
    for (const SoundEntry& s : manifest.sounds()) {
        WavSound wav;
        std::string error;
        if (!readWav(s.path, wav, error)) {
            log_.once("clip " + s.name, error);
            continue;
        }
        // readWav must have given one or two channels of 8 or 16 bits, the only cases told apart
        // here.
        ALenum format = wav.channels == 1 ? (wav.bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                          : (wav.bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        // OpenAL copies the samples, so wav may go at the end of the loop.
        alBufferData(buffer, format, wav.data.data(), static_cast<ALsizei>(wav.data.size()), wav.rate);
        if (alGetError() != AL_NO_ERROR) {
            log_.once("clip " + s.name, "cannot load sound " + s.name);
            alDeleteBuffers(1, &buffer);
            continue;
        }
        buffers_[s.name] = buffer;
    }
    // At least one voice, whatever was asked. The pool is not resized later, so pointers from
    // freeVoice stay valid.
    voices_.resize(static_cast<size_t>(std::max(1, desc.voices)));
    for (Voice& v : voices_) alGenSources(1, &v.id);
}

// Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a source.
// The context is made not current before it is destroyed, and the device closes last.
OpenAlAudio::~OpenAlAudio() {
    if (!context_) return;
    for (Voice& v : voices_) {
        alSourceStop(v.id);
        alDeleteSources(1, &v.id);
    }
    for (auto& [name, b] : buffers_) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

// Takes the first voice not playing. If all play, with starts 5 (looping), 7 and 6, the one
// started at 6 is returned; if all loop, null, and the new sound is dropped.
OpenAlAudio::Voice* OpenAlAudio::freeVoice() {
    Voice* oldest = nullptr;
    for (Voice& v : voices_) {
        ALint state = 0;
        alGetSourcei(v.id, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return &v;
        // A full pool cuts the oldest one-shot; looping music is never cut for an effect.
        if (!v.loop && (!oldest || v.started < oldest->started)) oldest = &v;
    }
    return oldest;
}

void OpenAlAudio::play(const std::string& clip, float volume, bool loop, unsigned long long source) {
    if (!context_) return;
    auto it = buffers_.find(clip);
    // Checked before stop, so a missing clip leaves the source's present sound playing.
    if (it == buffers_.end()) {
        log_.once("missing " + clip, "sound \"" + clip + "\" not loaded; silent");
        return;
    }
    // A source plays one sound at a time, as a phone's audio source does.
    stop(source);
    // Looked for after stop, so the voice this source just gave up can be reused instead of
    // cutting another.
    Voice* v = freeVoice();
    if (!v) return;
    // A playing source refuses a new buffer, and freeVoice may return one that is still playing.
    alSourceStop(v->id);
    alSourcei(v->id, AL_BUFFER, static_cast<ALint>(it->second));
    alSourcef(v->id, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcei(v->id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcei(v->id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcePlay(v->id);
    v->source = source;
    v->loop = loop;
    // Counts from 1, so 0 marks a voice never used, which stop passes over.
    v->started = ++playCount_;
}

void OpenAlAudio::stop(unsigned long long source) {
    if (!context_) return;
    for (Voice& v : voices_)
        if (v.source == source && v.started) {
            alSourceStop(v.id);
            v.source = 0;
            v.loop = false;
        }
}

void OpenAlAudio::setMasterVolume(float volume) {
    if (context_) alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

// Call regularly: a finished voice otherwise keeps its source number.
void OpenAlAudio::update() {
    if (!context_) return;
    for (Voice& v : voices_) {
        if (!v.source) continue;
        ALint state = 0;
        alGetSourcei(v.id, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) v.source = 0;
    }
}

}  // namespace engine
