#pragma once
// The real title scene in an engine whose web requests really go out and take real time.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/content/scene_loader.h"
#include "engine/core/engine.h"
#include "engine/core/services/null_services.h"
#include "engine/fakes/fake_keyboard.h"
#include "engine/fakes/memory_settings.h"
#include "engine/fakes/recording_ads.h"
#include "game/register.h"
#include "game/round/lotusLeafCreat.h"
#include "game/score/scoreUpload.h"

namespace test {

template <class Http>
struct LiveTitle {
    engine::Registry registry;
    engine::MemorySettings settings;
    Http http;
    engine::FakeKeyboard keyboard;
    engine::RecordingAds ads;
    engine::NullAudio audio;
    std::unique_ptr<engine::SceneLoader> loader;
    std::unique_ptr<engine::Engine> engine;
    // What a tap on a board row hands its round's recording to: why it cannot play it, or empty.
    std::function<std::string(const std::string&)> watch;

    template <class... HttpArgs>
    LiveTitle(const std::string& serverBase, int bootFrames, HttpArgs&&... httpArgs)
        : http(std::forward<HttpArgs>(httpArgs)...) {
        game::registerAll(registry);
        loader = std::make_unique<engine::SceneLoader>(FROG_CONTENT_DIR, registry);
        engine::Services services{&settings, &http, &keyboard, &ads, &audio};
        services.watchRound = [this](const std::string& recording) {
            return watch ? watch(recording) : std::string("no player");
        };
        engine = std::make_unique<engine::Engine>(
            registry, [this](engine::World& w, int index) { return loader->build(w, index); }, services, 1);
        settings.setString("serverUrl", serverBase);
        engine->boot(0);
        step(bootFrames);
    }
    ~LiveTitle() {
        engine.reset();
        registry.resetClassValues();
    }
    void step(int frames) {
        for (int k = 0; k < frames; ++k) engine->step(1.0 / 60);
    }
    // Frames, with real time passing for the network, until `done` or ten seconds; whether it held.
    template <class F>
    bool stepUntil(F done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The bonus game's upload control, shown and used as a player would, with this score, jump counter and
    // name; the status line it ends with. `settle` frames then bring back a fresh title scene.
    std::string upload(const std::string& nowScore, int counter, const std::string& name, int settle) {
        settings.setString("nowScore", nowScore);
        game::lotusLeafCreat::i = counter;
        engine::SceneObject* input = find("scoreInput");
        if (!input) return "<no upload control>";
        input->setActive(true);
        step(1);
        auto* control = input->behaviour<game::scoreUpload>();
        if (!control) return "<no upload control>";
        control->onPress();
        control->onRelease();
        keyboard.type(name);
        step(1);
        keyboard.done();
        step(1);
        stepUntil([&] { return text("text_uploadStatus") != "now writing.."; });
        std::string status = text("text_uploadStatus");
        step(settle);
        return status;
    }
    engine::SceneObject* find(const std::string& name) { return engine->world().findAny(name); }
    std::string text(const std::string& name) {
        auto* o = find(name);
        return o && o->label() ? o->label()->text : "<missing " + name + ">";
    }
};

}  // namespace test
