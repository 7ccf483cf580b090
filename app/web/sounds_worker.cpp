// Makes the game's sounds in a worker beside the page, so the first frame and the frames after it
// never wait for them: each clip goes to the page as soon as it is made, short ones first.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "manifest.h"

namespace {

// clang-format off
EM_JS(void, frogPostClip, (const char* name, int rate, const float* samples, int count, int last), {
    var copy = HEAPF32.slice(samples >> 2, (samples >> 2) + count);
    postMessage({ name: UTF8ToString(name), rate: rate, samples: copy, last: !!last }, [copy.buffer]);
});
// clang-format on

}  // namespace

int main() {
    std::vector<const assets::SoundClip*> clips;
    for (const auto& clip : assets::sounds()) clips.push_back(&clip);
    std::stable_sort(clips.begin(), clips.end(), [](auto* a, auto* b) { return a->seconds < b->seconds; });
    for (size_t i = 0; i < clips.size(); ++i) {
        sfx::Sound s = assets::render(*clips[i]);
        frogPostClip(clips[i]->name.c_str(), s.rate, s.samples.data(), static_cast<int>(s.samples.size()),
                     i + 1 == clips.size());
    }
    return 0;
}
