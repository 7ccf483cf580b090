/*
 * Runs an engine on in-memory settings, scripted web replies, a fake keyboard and recorded ads, so
 * a test decides what its scenes see. Fill the registry and the scene table first, then call boot,
 * which builds the engine over these members, and only then step frames or ask for the world.
 */
#pragma once
// A small engine with in-memory services and scenes built by test code.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/fakes/fake_keyboard.h"
#include "engine/fakes/memory_settings.h"
#include "engine/fakes/recording_ads.h"
#include "engine/fakes/scripted_http.h"

namespace test {

struct TestEngine {
    engine::Registry registry;
    engine::MemorySettings settings;
    engine::ScriptedHttp http;
    engine::FakeKeyboard keyboard;
    engine::RecordingAds ads;
    engine::Audio* audio = nullptr;
    std::map<int, std::function<void(engine::World&)>> scenes;
    std::unique_ptr<engine::Engine> engine;

    void boot(int scene = 0, uint64_t seed = 1) {
        // The services keep addresses of this struct's members and the lambda keeps this, so the
        // struct must not move after boot.
        engine = std::make_unique<engine::Engine>(
            registry,
            [this](engine::World& w, int index) {
                auto it = scenes.find(index);
                if (it == scenes.end()) return false;
                it->second(w);
                return true;
            },
            engine::Services{&settings, &http, &keyboard, &ads, audio}, seed);
        engine->boot(scene);
    }
    void frames(int n, double fps = 60) {
        for (int i = 0; i < n; ++i) engine->step(1.0 / fps);
    }
    engine::World& world() { return engine->world(); }
};

// Records hook calls as "name:hook" lines into a shared journal.
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
};

}  // namespace test
