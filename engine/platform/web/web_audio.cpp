#include "engine/platform/web/web_audio.h"

#include <emscripten.h>

namespace engine {
namespace {

// Sources are numbers well below 2^53, so a JavaScript number holds them exactly.
// clang-format off
EM_JS(void, frogAudioPlay, (const char* clip, float volume, int loop, double source), {
    if (window.frogAudio) window.frogAudio.play(UTF8ToString(clip), volume, !!loop, source);
});
EM_JS(void, frogAudioStop, (double source), { if (window.frogAudio) window.frogAudio.stop(source); });
EM_JS(void, frogAudioVolume, (float volume), { if (window.frogAudio) window.frogAudio.volume(volume); });
// clang-format on

}  // namespace

void WebAudio::play(const std::string& clip, float volume, bool loop, unsigned long long source) {
    frogAudioPlay(clip.c_str(), volume, loop ? 1 : 0, static_cast<double>(source));
}

void WebAudio::stop(unsigned long long source) { frogAudioStop(static_cast<double>(source)); }

void WebAudio::setMasterVolume(float volume) { frogAudioVolume(volume); }

}  // namespace engine
