#include "replay/round_replay.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/format/number_format.h"
#include "engine/core/replay/recording.h"
#include "engine/core/replay/state_hash.h"
#include "engine/core/services/null_services.h"
#include "engine/fakes/fake_keyboard.h"
#include "engine/fakes/memory_settings.h"
#include "engine/fakes/scripted_http.h"
#include "game/common/round_recording.h"
#include "game/common/round_ticket.h"
#include "game/register.h"
#include "game/round/lotusLeafCreat.h"
#include "game/score/scoreUpload.h"
#include "game/title/AdmobManager.h"
#include "game/title/startSet.h"

namespace replay {
namespace {

Outcome refused(std::string why) {
    Outcome o;
    o.error = std::move(why);
    return o;
}

// The first recordings: start values are taken only where the game itself could have had them.
bool applyStartValuesV1(const engine::RecordingHeader& h, engine::SettingsStore& settings, std::string& error) {
    for (const auto& [name, value] : h.values) {
        if (name == game::kRecordedFrogColor && value >= 0 && value <= 4) settings.setInt(name, value);
        else if (name == game::kRecordedScreenState && (value == 0 || value == 1)) game::startSet::screenState = value;
        else if (name == game::kRecordedAdsState && (value == 0 || value == 1))
            game::AdmobManager::createState = value == 1;
        else return error = "start value not allowed: " + name, false;
    }
    return true;
}

// What a round may start from, with the values the game can leave there. Anything else is refused: a
// recording is outside input.
struct StartRule {
    const char* name;
    bool setting;  // a stored setting; otherwise a class-wide value
    engine::SettingValue::Type type;
    int64_t lo, hi;  // for numbers; for texts, the number the text must be
};
constexpr int64_t kMin32 = INT32_MIN, kMax32 = INT32_MAX;
constexpr StartRule kStartRules[] = {
    // The start pad clears the counter before every round.
    {"lotusLeafCreat.i", false, engine::SettingValue::Type::Int, 0, 0},
    {"startSet.screenState", false, engine::SettingValue::Type::Int, 0, 1},
    {"AdmobManager.createState", false, engine::SettingValue::Type::Int, 0, 1},
    // The last board row's score: only a board row's medal reads it.
    {"scoreRank.nowScore", false, engine::SettingValue::Type::Int, kMin32, kMax32},
    {"frogColor", true, engine::SettingValue::Type::Int, 0, 4},
    // The device best: the end panel's medal and whether the round beats it; never the round's score.
    {"myscore", true, engine::SettingValue::Type::String, kMin32, kMax32},
    // Cleared to "0" before the round; a medal may read it before the tally writes it.
    {"nowScore", true, engine::SettingValue::Type::String, kMin32, kMax32},
    {"Sound", true, engine::SettingValue::Type::Int, 0, 1},
    {"FirstPlay", true, engine::SettingValue::Type::Int, 0, 1},
};

const StartRule* ruleFor(const std::string& name, bool setting) {
    for (const auto& r : kStartRules)
        if (r.setting == setting && name == r.name) return &r;
    return nullptr;
}

bool decimalWithin(const std::string& text, int64_t lo, int64_t hi) {
    if (text.empty()) return true;  // never written: reads as missing
    auto v = engine::parseInteger(text);
    return v && *v >= lo && *v <= hi && engine::toDecimal(*v) == text;
}

bool applyClassValues(const engine::RecordingHeader& h, const engine::Registry& registry, std::string& error) {
    for (const auto& v : h.classValues) {
        const StartRule* rule = ruleFor(v.name, false);
        auto it = registry.classValues().find(v.name);
        if (!rule || it == registry.classValues().end() || v.value < rule->lo || v.value > rule->hi)
            return error = "start value not allowed: " + v.name, false;
        bool ok = std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                if constexpr (std::is_same_v<T, int>) {
                    if (v.kind != engine::RecordedValue::Kind::Int) return false;
                    *p = static_cast<int>(v.value);
                } else if constexpr (std::is_same_v<T, bool>) {
                    if (v.kind != engine::RecordedValue::Kind::Bool) return false;
                    *p = v.value != 0;
                } else {
                    return false;
                }
                return true;
            },
            it->second.ptr);
        if (!ok) return error = "start value not allowed: " + v.name, false;
    }
    return true;
}

bool applySettings(const engine::RecordingHeader& h, engine::SettingsStore& settings, std::string& error) {
    for (const auto& [key, v] : h.settings) {
        const StartRule* rule = ruleFor(key, true);
        bool ok = rule && v.type == rule->type &&
                  (v.type == engine::SettingValue::Type::String ? decimalWithin(v.s, rule->lo, rule->hi)
                                                                : v.i >= rule->lo && v.i <= rule->hi);
        if (!ok) return error = "start value not allowed: " + key, false;
        settings.write(key, v);
    }
    return true;
}

bool uploadControlShown(engine::World& world) {
    for (const auto& o : world.objects())
        if (!o->isTemplate() && o->activeInHierarchy() && o->behaviour<game::scoreUpload>()) return true;
    return false;
}

constexpr int kRoundScene = 1;

// What a person needs to see where two states part: the replayed objects of every group that differs.
Divergence describeDivergence(engine::Engine& eng, long long frame, const engine::StateDigest& recorded,
                              const engine::StateDigest& replayed) {
    Divergence d{frame, eng.sceneIndex(), recorded, replayed, {}, {}};
    for (const auto& [name, value] : eng.registry().classValues()) d.classValueNames.push_back(name);
    for (const auto& o : eng.world().objects()) {
        if (o->isTemplate() || o->persistent() || o->destroyPending()) continue;
        size_t g = engine::digestGroup(o->name().data(), o->name().size());
        if (recorded.groups[g] == replayed.groups[g]) continue;
        engine::Vec3 p = o->localPosition();
        char line[160];
        std::snprintf(line, sizeof line, "%s %s (%.6g, %.6g, %.6g)", o->name().c_str(),
                      o->activeSelf() ? "active" : "inactive", p.x, p.y, p.z);
        std::string entry = line;
        if (o->label()) entry += " \"" + o->label()->text + "\"";
        d.objects.push_back(std::move(entry));
    }
    return d;
}
}  // namespace

bool startFrom(const engine::RecordingHeader& h, engine::Engine& eng, engine::SettingsStore& settings,
               std::string& error) {
    if (h.version == 1) {
        if (!applyStartValuesV1(h, settings, error)) return false;
        // As the start pad leaves it just before the round's scene is built.
        settings.setString("nowScore", "0");
        game::lotusLeafCreat::i = 0;
    } else {
        if (!applyClassValues(h, eng.registry(), error) || !applySettings(h, settings, error)) return false;
        // The round takes it at "START" and draws its field from it from there on, as the game did.
        if (!h.ticket.empty()) {
            if (!game::parseRoundTicket(h.ticket)) return error = "bad recording: broken ticket", false;
            eng.tickets().hand(h.ticket);
        }
        if (h.pointer.known) {
            auto kind = h.pointer.held ? engine::PointerEvent::Kind::Down : engine::PointerEvent::Kind::Move;
            eng.input().applyEvent({kind, h.pointer.position});
        }
    }
    eng.random().setState(h.state);
    eng.setScreen(h.screen);
    return true;
}

void queueInput(const engine::RecordedFrame& f, engine::Engine& eng) {
    if (f.screen) eng.setScreen(*f.screen);
    for (const auto& e : f.events) {
        if (e.kind == engine::PointerEvent::Kind::Down) eng.input().pointerDown(e.position);
        else if (e.kind == engine::PointerEvent::Kind::Up) eng.input().pointerUp(e.position);
        else eng.input().pointerMove(e.position);
    }
    if (f.back) eng.input().backReleased();
}

Named namedIn(std::string_view raw) {
    engine::RecordingReader reader;
    Named n;
    if (!reader.openHeader(raw)) {
        n.error = reader.error();
        return n;
    }
    n.version = reader.header().version;
    n.content = reader.header().content;
    n.build = reader.header().build;
    n.seed[0] = reader.header().state[0];
    n.seed[1] = reader.header().state[1];
    n.ticket = reader.header().ticket;
    return n;
}

Replayer::Replayer(std::string contentDir) {
    game::registerAll(registry_);
    loader_ = std::make_unique<engine::SceneLoader>(std::move(contentDir), registry_);
    loader_->keepDocuments();
    content_ = game::roundContent(*loader_);
}

Replayer::~Replayer() { registry_.resetClassValues(); }

Outcome Replayer::playRaw(std::string_view raw, const Limits& limits) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    if (raw.size() > limits.maxRaw) return refused("recording too large");

    // The longest step is read from the header first, so the body check can bound every step.
    engine::RecordingReader reader;
    if (!reader.openHeader(raw)) return refused("bad recording: " + reader.error());
    uint32_t rate = reader.header().ticksPerSecond;
    engine::RecordingReader::Limits rl{limits.maxFrames, limits.maxEvents,
                                       static_cast<uint32_t>(limits.longestStep * rate + 1e-9)};
    if (!reader.open(raw, rl)) return refused("bad recording: " + reader.error());
    const engine::RecordingHeader& h = reader.header();

    engine::MemorySettings settings;
    engine::ScriptedHttp http;
    engine::FakeKeyboard keyboard;
    engine::NullAds ads;
    engine::NullAudio audio;
    engine::Engine eng(
        registry_, [this](engine::World& w, int index) { return loader_->build(w, index); },
        engine::Services{&settings, &http, &keyboard, &ads, &audio, nullptr}, 1);
    Outcome out;
    if (!startFrom(h, eng, settings, out.error)) return out;
    eng.boot(kRoundScene);

    engine::RecordedFrame f;
    engine::StateDigest now;
    TapWatch taps;
    while (reader.next(f)) {
        queueInput(f, eng);
        // A state that parts from the recorded one is noted, not refused: the outcome is what the inputs
        // reach on this build, and a newer build may place what the round only shows (a bubble, a caption)
        // elsewhere. Where it first parted tells why an outcome differs.
        if (f.check && !out.divergence && engine::stateHash(eng) != *f.check)
            out.divergence = Divergence{out.frames + 1, eng.sceneIndex(), {}, {}, {}, {}};
        if (f.checkpoint && !out.divergence) {
            digestState(eng, now);
            if (!(now == *f.checkpoint)) out.divergence = describeDivergence(eng, out.frames + 1, *f.checkpoint, now);
        }
        // The same division the recording's steps were made with: ticks / rate.
        eng.step(static_cast<double>(f.ticks) / rate);
        taps.afterStep(eng);
        ++out.frames;
        if ((out.frames & 511) == 0 &&
            std::chrono::duration<double>(Clock::now() - started).count() > limits.maxSeconds)
            return refused("replay took longer than allowed");
        if (eng.quitRequested()) break;
    }
    out.score = engine::clampToInt32(engine::parseInteger(settings.getString("nowScore")).value_or(0));
    out.landings = game::landingsOfLastRound(settings);
    out.uploadOffered = uploadControlShown(eng.world());
    if (h.version == 1) {
        out.stateHash = engine::stateHash(eng);
    } else {
        digestState(eng, now);
        out.stateHash = now.hash;
    }
    out.seed[0] = h.state[0];
    out.seed[1] = h.state[1];
    out.taps = tapFigures(taps.waits());
    out.ticket = h.ticket;
    if (!h.ticket.empty()) {
        // The game puts a ticket in its recording only once the round has taken it.
        if (eng.tickets().takenAt() < 0) return refused("bad recording: its ticket was never taken");
        out.afterTicket = eng.elapsed() - eng.tickets().takenAt();
    }
    return out;
}

}  // namespace replay
