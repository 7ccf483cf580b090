/*
 * Replays a raw recording in a new engine and reports what the round came to. playRaw checks the
 * header, puts the start values in place, boots the round scene, then feeds in each recorded
 * frame's input and steps by its recorded ticks. Settings, input and engine are new for each call,
 * while the registry and scene loader belong to the Replayer and serve all its calls. Some start
 * values go into members of game classes instead of the engine.
 */
#include "round_replay.h"

#include <chrono>

#include "engine/core/engine.h"
#include "engine/core/fakes/fake_keyboard.h"
#include "engine/core/fakes/memory_settings.h"
#include "engine/core/fakes/scripted_http.h"
#include "engine/core/format/number_format.h"
#include "engine/core/replay/recording.h"
#include "engine/core/replay/state_hash.h"
#include "engine/core/services/null_services.h"
#include "game/common/round_recording.h"
#include "game/register.h"
#include "game/round/lotusLeafCreat.h"
#include "game/score/scoreUpload.h"
#include "game/title/AdmobManager.h"
#include "game/title/startSet.h"

namespace replay {
namespace {
constexpr int kRoundScene = 1;

Outcome refused(std::string why) {
    Outcome o;
    o.error = std::move(why);
    return o;
}

// Start values are taken only where the game itself could have had them; anything else is refused.
bool applyStartValues(const engine::RecordingHeader& h, engine::SettingsStore& settings, std::string& error) {
    for (const auto& [name, value] : h.values) {
        // A known name with a value out of range matches no later branch either, so it ends in the
        // refusal: a kRecordedFrogColor of 5, for example.
        if (name == game::kRecordedFrogColor && value >= 0 && value <= 4) settings.setInt(name, value);
        else if (name == game::kRecordedScreenState && (value == 0 || value == 1)) game::startSet::screenState = value;
        else if (name == game::kRecordedAdsState && (value == 0 || value == 1))
            game::AdmobManager::createState = value == 1;
        else return error = "start value not allowed: " + name, false;
    }
    return true;
}

bool uploadControlShown(engine::World& world) {
    // A control that exists but is a template or inactive does not count as offered.
    for (const auto& o : world.objects())
        if (!o->isTemplate() && o->activeInHierarchy() && o->behaviour<game::scoreUpload>()) return true;
    return false;
}
}  // namespace

Replayer::Replayer(std::string contentDir) {
    game::registerAll(registry_);
    loader_ = std::make_unique<engine::SceneLoader>(std::move(contentDir), registry_);
    loader_->keepDocuments();
}

Replayer::~Replayer() { registry_.resetClassValues(); }

Outcome Replayer::playRaw(std::string_view raw, const Limits& limits) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    if (raw.size() > limits.maxRaw) return refused("recording too large");

    // The longest step is read from the header first, so the body check can bound every step.
    engine::RecordingReader probe;
    engine::RecordingReader::Limits rl{limits.maxFrames, limits.maxEvents, 0};
    engine::RecordingReader reader;
    {
        engine::RecordingReader::Limits headerOnly{0, 0, 0};
        probe.open(raw, headerOnly);
        uint32_t rate = probe.header().ticksPerSecond;
        // A rate of 0 marks a header that could not be used, so the result of open is not needed.
        // It must be refused anyway, as each step divides by the rate.
        if (rate == 0) return refused(probe.error().empty() ? "broken header" : probe.error());
        // The cast cuts off fractions, and the small addition makes up for rounding: 0.29 * 100 is
        // 28.999999999999996 in doubles and would become 28 instead of 29.
        rl.maxTicksPerFrame = static_cast<uint32_t>(limits.longestStep * rate + 1e-9);
    }
    if (!reader.open(raw, rl)) return refused("bad recording: " + reader.error());
    const engine::RecordingHeader& h = reader.header();

    // Declared before the engine, which is given pointers to them, so that they are destroyed
    // after it.
    engine::MemorySettings settings;
    engine::ScriptedHttp http;
    engine::FakeKeyboard keyboard;
    engine::NullAds ads;
    engine::NullAudio audio;
    engine::Engine eng(
        registry_, [this](engine::World& w, int index) { return loader_->build(w, index); },
        engine::Services{&settings, &http, &keyboard, &ads, &audio, nullptr}, 1);
    Outcome out;
    if (!applyStartValues(h, settings, out.error)) return out;
    // As the start pad leaves it just before the round's scene is built.
    settings.setString("nowScore", "0");
    game::lotusLeafCreat::i = 0;
    // Replaces the seed given to the constructor. It must happen before boot, so that random
    // numbers drawn while the scene is built also follow the recording.
    eng.random().setState(h.state);
    eng.setScreen(h.screen);
    eng.boot(kRoundScene);

    engine::RecordedFrame f;
    const double rate = h.ticksPerSecond;
    while (reader.next(f)) {
        if (f.screen) eng.setScreen(*f.screen);
        for (const auto& e : f.events) {
            if (e.kind == engine::PointerEvent::Kind::Down) eng.input().pointerDown(e.position);
            else if (e.kind == engine::PointerEvent::Kind::Up) eng.input().pointerUp(e.position);
            else eng.input().pointerMove(e.position);
        }
        if (f.back) eng.input().backReleased();
        // Compares the state after this frame's input and before its step; elsewhere in the loop
        // it would look at a different moment.
        if (f.check && engine::stateHash(eng) != *f.check)
            return refused("replayed state differs from the recorded one");
        // Time comes from the recording, not the clock: 16 ticks at a rate of 1000 step 0.016
        // seconds.
        eng.step(static_cast<double>(f.ticks) / rate);
        ++out.frames;
        // True at frames 512, 1024 and so on, which spares a clock reading per frame but lets a
        // replay overrun its time by up to 511 frames.
        if ((out.frames & 511) == 0 &&
            std::chrono::duration<double>(Clock::now() - started).count() > limits.maxSeconds)
            return refused("replay took longer than allowed");
        if (eng.quitRequested()) break;
    }
    // The score is kept as text in the settings; text that is not an integer counts as 0.
    out.score = engine::clampToInt32(engine::parseInteger(settings.getString("nowScore")).value_or(0));
    out.landings = game::landingsOfLastRound(settings);
    out.uploadOffered = uploadControlShown(eng.world());
    out.stateHash = engine::stateHash(eng);
    // Taken from the header, so this is the random state the round began with, not the one it
    // ended in.
    out.seed[0] = h.state[0];
    out.seed[1] = h.state[1];
    return out;
}

}  // namespace replay
