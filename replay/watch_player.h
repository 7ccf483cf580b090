#pragma once
// A recorded round played for a person to watch, through the game's own engine and scenes: from where the
// round started, its recorded frames at the pace they were played, or faster. The game's class-wide values
// belong to the thread, so the player keeps the game's own and gives them back when it goes. Does not
// draw; the app draws its world.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/behaviour/registry.h"
#include "engine/core/engine.h"
#include "engine/core/replay/recording.h"
#include "engine/core/services/null_services.h"
#include "engine/fakes/fake_keyboard.h"
#include "engine/fakes/memory_settings.h"
#include "engine/fakes/scripted_http.h"

namespace replay {

class WatchPlayer {
public:
    // `content`: the name of the content `scenes` builds, as recordings name it.
    WatchPlayer(const engine::Registry& registry, engine::SceneBuilder scenes, std::string content);
    ~WatchPlayer();
    WatchPlayer(const WatchPlayer&) = delete;
    WatchPlayer& operator=(const WatchPlayer&) = delete;

    // False, with the reason, for bytes that are not a recording, a round of another build's content (it
    // would play another way here) or a start the game never has.
    bool start(std::string raw, std::string& error);
    // Plays the recorded frames that fall due in `seconds` more of real time at the chosen speed, a few
    // at most per call so that a slow frame does not make the next one slower.
    void advance(double seconds);
    // 1, 2, 4 or 8 times the pace it was played at.
    void setSpeed(int times) { speed_ = times < 1 ? 1 : times > 8 ? 8 : times; }
    int speed() const { return speed_; }
    // Its last frame has played: it stays on it.
    bool finished() const { return finished_; }
    long long framesPlayed() const { return played_; }
    long long frames() const { return reader_.frameCount(); }
    engine::Engine& engine() { return *engine_; }

private:
    const engine::Registry& registry_;
    engine::SceneBuilder scenes_;
    std::string content_;
    engine::Registry::Snapshot gameValues_;
    engine::MemorySettings settings_;
    engine::ScriptedHttp http_;
    engine::FakeKeyboard keyboard_;
    engine::NullAds ads_;
    engine::NullAudio audio_;
    std::string raw_;
    engine::RecordingReader reader_;
    std::unique_ptr<engine::Engine> engine_;
    engine::RecordedFrame next_;
    bool hasNext_ = false;
    uint32_t rate_ = 1;
    double due_ = 0;  // seconds of the recording that should have played by now
    double at_ = 0;   // seconds of it played
    long long played_ = 0;
    int speed_ = 1;
    bool finished_ = false;
};

}  // namespace replay
