#pragma once
// Plays the game's sounds through OpenAL: every clip of the manifest loaded at start, a small pool
// of voices, master volume on the listener. Without a sound device it stays silent and says so once.
// Does not stream or decode during play.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/services/audio.h"
#include "engine/platform/assets/asset_manifest.h"
#include "engine/platform/once_log.h"

namespace engine {

struct OpenAlAudioDesc {
    int voices = 16;  // sounds that can play at once
};

class OpenAlAudio : public Audio {
public:
    explicit OpenAlAudio(const AssetManifest& manifest, OpenAlAudioDesc desc = {});
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // False when there is no sound device; every call then does nothing.
    bool ok() const { return context_ != nullptr; }
    void setLogSink(OnceLog::Sink sink) { log_.setSink(std::move(sink)); }

    void play(const std::string& clip, float volume, bool loop, unsigned long long source) override;
    void stop(unsigned long long source) override;
    void setMasterVolume(float volume) override;
    void update() override;
    int clipsLoaded() const { return static_cast<int>(buffers_.size()); }

private:
    struct Voice {
        unsigned id = 0;
        unsigned long long source = 0;
        bool loop = false;
        unsigned long long started = 0;
    };
    Voice* freeVoice();

    OnceLog log_{"audio"};
    void* device_ = nullptr;
    void* context_ = nullptr;
    std::unordered_map<std::string, unsigned> buffers_;
    std::vector<Voice> voices_;
    unsigned long long playCount_ = 0;
};

}  // namespace engine
