/*
 * Drives the game through a fixed frame order: clocks, network polling, input, recording, hooks,
 * sequences, animations, triggers and end-of-frame work. A scene load asked for in a frame is held
 * in pendingScene_ and carried out after that work, so the running hooks keep their world. boot
 * takes the same path at once.
 */
#include "engine/core/engine.h"

namespace engine {

Engine::Engine(const Registry& registry, SceneBuilder scenes, Services services, uint64_t seed)
    : registry_(registry), scenes_(std::move(scenes)), services_(services), random_(seed) {
    if (services_.settings) {
        settingsTap_ = std::make_unique<SettingsTap>(*services_.settings, recorder_);
        services_.settings = settingsTap_.get();
    }
    registry_.resetClassValues();
    world_ = std::make_unique<World>(*this);
}

// The world goes first, while the members declared after it, such as input and log, still exist.
Engine::~Engine() { world_.reset(); }

void Engine::boot(int sceneIndex) {
    pendingScene_ = sceneIndex;
    applySceneLoad();
}

void Engine::applySceneLoad() {
    int index = pendingScene_;
    // Cleared before building, so a load requested by the new scene's own hooks stays pending.
    pendingScene_ = -1;
    world_->clearScene();
    // The objects kept across the load count their waits from the new scene's start as well.
    world_->rebaseWaits(sceneElapsed_);
    sceneElapsed_ = 0;
    if (recorder_.armed()) {
        // Reseeding comes before begin, which is handed the generator, and before the scene is
        // built.
        if (services_.freshSeed) random_.reseed(services_.freshSeed());
        recorder_.begin(random_, screen_, registry_, input_);
    }
    if (!scenes_ || !scenes_(*world_, index)) {
        log_.info("unknown scene " + std::to_string(index));
        // The old world is already cleared here, and sceneIndex_ keeps its former value.
        return;
    }
    sceneIndex_ = index;
    sceneFrame_ = 0;
    world_->wake();
}

void Engine::step(double dt) {
    ++frame_;
    ++sceneFrame_;
    dt_ = static_cast<float>(dt);
    elapsed_ += dt;
    sceneElapsed_ += dt;
    sounds_.clear();

    if (services_.http) services_.http->poll();
    const auto& events = input_.beginFrame();
    if (recorder_.recording()) {
        // Taken before this frame's hooks change the state.
        digestState(*this, digest_);
        recorder_.frame(dt, events, input_.backReleasedThisFrame(), screen_, sceneFrame_ == 1, digest_);
    }
    world_->runStarts();
    world_->dispatchPointer(events);
    world_->runUpdates();
    world_->runSequences(frame_, sceneElapsed_);
    world_->runAnimations(dt_);
    world_->runTriggers();
    world_->endOfFrame();
    if (pendingScene_ >= 0) applySceneLoad();
    if (services_.audio) services_.audio->update();
}

void Engine::setMasterVolume(float v) {
    masterVolume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (services_.audio) services_.audio->setMasterVolume(masterVolume_);
}

void Engine::playSound(SceneObject& source) {
    AudioSource* a = source.audio();
    if (!a || a->clip.empty()) return;
    // Noted even when there is no audio service.
    sounds_.push_back({source.sharedName(), a->clip});
    if (services_.audio) services_.audio->play(a->clip, a->volume, a->loop, source.id());
}

void Engine::stopSound(SceneObject& source) {
    if (services_.audio) services_.audio->stop(source.id());
}

}  // namespace engine
