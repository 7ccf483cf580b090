#pragma once
// Runs the game one frame at a time: clock, input, hooks, sequences, destruction and scene loads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour/registry.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/replay/recorder.h"
#include "engine/core/replay/settings_tap.h"
#include "engine/core/replay/state_digest.h"
#include "engine/core/replay/ticket_slot.h"
#include "engine/core/scene/camera_math.h"
#include "engine/core/scene/world.h"
#include "engine/core/sequence/frame_pool.h"
#include "engine/core/services/ads.h"
#include "engine/core/services/audio.h"
#include "engine/core/services/compressor.h"
#include "engine/core/services/http_client.h"
#include "engine/core/services/keyboard.h"
#include "engine/core/services/settings_store.h"

namespace engine {

// Builds scene `index` into the world; returns false for an unknown index.
using SceneBuilder = std::function<bool(World&, int index)>;

// Engine services are handed in; the engine owns none of them.
struct Services {
    SettingsStore* settings = nullptr;
    HttpClient* http = nullptr;
    OnScreenKeyboard* keyboard = nullptr;
    AdService* ads = nullptr;
    Audio* audio = nullptr;
    Compressor* compressor = nullptr;  // none: uploads carry no recording
    // A fresh seed for each recorded round; none (the headless runner, tests): the round goes on with the
    // generator as it is, so a fixed --seed gives the same rounds as ever.
    std::function<uint64_t()> freshSeed = nullptr;
    // Asks the ranking server for a ticket for each round the start pad starts (desktop and browser); off
    // in the headless runner unless asked for, so its rounds send what they always sent.
    bool roundTickets = false;
    // Plays a recorded round (raw, in base64url) in place of the game until it ends or the player stops it;
    // gives why it cannot, empty when it plays. None (the headless runner, unless a test gives one): no round
    // can be watched.
    std::function<std::string(const std::string&)> watchRound = nullptr;
};

struct SoundEvent {
    SharedText object;
    SharedText clip;
};

class Engine {
public:
    Engine(const Registry& registry, SceneBuilder scenes, Services services, uint64_t seed);
    ~Engine();

    // Builds the first scene; its creation hooks run now, its start hooks on the first frame.
    void boot(int sceneIndex);
    // One frame of dt seconds.
    void step(double dt);

    // Asks for a scene load at the end of this frame.
    void loadScene(int index) { pendingScene_ = index; }
    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    int sceneIndex() const { return sceneIndex_; }

    World& world() { return *world_; }
    const World& world() const { return *world_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Recorder& recorder() { return recorder_; }
    TicketSlot& tickets() { return tickets_; }
    Log& log() { return log_; }
    const Registry& registry() const { return registry_; }
    const Services& services() const { return services_; }
    FramePool& framePool() { return framePool_; }

    long long frame() const { return frame_; }
    long long sceneFrame() const { return sceneFrame_; }
    // Seconds stepped since the app started.
    double elapsed() const { return elapsed_; }
    // Seconds stepped since the current scene was built: the clock behaviours and their waits read, so a
    // scene plays the same however long the app ran before it.
    double sceneElapsed() const { return sceneElapsed_; }
    float deltaTime() const { return dt_; }
    ScreenSize screen() const { return screen_; }
    void setScreen(ScreenSize s) { screen_ = s; }

    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float v);
    void playSound(SceneObject& source);
    void stopSound(SceneObject& source);
    // Sounds started during the current frame.
    const std::vector<SoundEvent>& soundsThisFrame() const { return sounds_; }

private:
    void applySceneLoad();

    const Registry& registry_;
    SceneBuilder scenes_;
    Services services_;
    FramePool framePool_;  // before the world: its sequences give their memory back as it goes
    std::unique_ptr<World> world_;
    Input input_;
    Random random_;
    Recorder recorder_;
    TicketSlot tickets_;
    std::unique_ptr<SettingsTap> settingsTap_;  // the store behaviours see, telling the recorder what they read
    StateDigest digest_;                        // the state before each recorded frame
    Log log_;
    ScreenSize screen_;
    long long frame_ = 0;
    long long sceneFrame_ = 0;
    double elapsed_ = 0;
    double sceneElapsed_ = 0;
    float dt_ = 0;
    int sceneIndex_ = -1;
    int pendingScene_ = -1;
    bool quit_ = false;
    float masterVolume_ = 1;
    std::vector<SoundEvent> sounds_;
};

}  // namespace engine
