#pragma once
// Runs the real game scenes without a window: scripted input, scripted replies, JSON dumps.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/content/scene_loader.h"
#include "engine/core/engine.h"
#include "engine/core/services/null_services.h"
#include "engine/fakes/fake_keyboard.h"
#include "engine/fakes/memory_settings.h"
#include "engine/fakes/recording_ads.h"
#include "engine/fakes/scripted_http.h"
#include "engine/platform/zlib/zlib_compressor.h"
#include "tools/headless_runner/script.h"

namespace headless {

struct Options {
    uint64_t seed = 1;
    double fps = 60;
    int scene = 0;
    engine::ScreenSize screen{1080, 1920};
    std::string contentDir = FROG_CONTENT_DIR;
    engine::Audio* audio = nullptr;  // null: silent
    // Records the start scene's round as the game does after the start pad, and packs it into uploads.
    bool record = false;
    // Asks the ranking server for a round ticket at the start pad, as the desktop and browser games do.
    bool roundTickets = false;
};

class Run {
public:
    explicit Run(Options options);
    ~Run();

    // Adds script text; returns the lines it could not read.
    std::vector<std::string> addScript(const std::string& text);
    void addLine(const ScriptLine& line);
    // Builds the start scene after applying the lines for frame 0.
    void boot();
    // Runs frames until the engine has stepped `frame` frames in all.
    void stepTo(long long frame);
    void stepFrames(long long n) { stepTo(engine_->frame() + n); }

    nlohmann::json dump();
    // Dumps asked for by the script so far, in order.
    const std::vector<nlohmann::json>& dumps() const { return dumps_; }
    // Called with every dump as it is taken (for streaming to a file).
    void onDump(std::function<void(const nlohmann::json&)> sink) { sink_ = std::move(sink); }
    // Problems met while applying lines (unknown object, unknown command, ...).
    const std::vector<std::string>& problems() const { return problems_; }

    engine::Engine& engine() { return *engine_; }
    engine::World& world() { return engine_->world(); }
    engine::MemorySettings& settings() { return settings_; }
    engine::ScriptedHttp& http() { return http_; }
    engine::FakeKeyboard& keyboard() { return keyboard_; }
    engine::RecordingAds& ads() { return ads_; }
    engine::Registry& registry() { return registry_; }

    // Screen point at the centre of the named object's collider, as the pointer would touch it.
    bool pointOn(const std::string& name, engine::Vec2& point);

private:
    void applyLinesFor(long long frame);
    void apply(const ScriptLine& line);
    bool objectPoint(const ScriptLine& line, engine::Vec2& p);
    // One handler per script command (see the command table in script.cpp).
    void pressOn(const ScriptLine&);
    void releaseOn(const ScriptLine&);
    void tapOn(const ScriptLine&);
    void hoverOn(const ScriptLine&);
    void pointerDown(const ScriptLine&);
    void pointerUp(const ScriptLine&);
    void pointerMove(const ScriptLine&);
    void tapAt(const ScriptLine&);
    void back(const ScriptLine&);
    void type(const ScriptLine&);
    void done(const ScriptLine&);
    void set(const ScriptLine&);
    void erase(const ScriptLine&);
    void reply(const ScriptLine&);
    void replyError(const ScriptLine&);
    void dumpNow(const ScriptLine&);
    void dumpEvery(const ScriptLine&);
    void dumpOnChange(const ScriptLine&);
    void classValue(const ScriptLine&);
    void text(const ScriptLine&);
    void position(const ScriptLine&);
    void show(const ScriptLine&);
    void call(const ScriptLine&);
    void takeDumpsAfterStep();
    void problem(const ScriptLine& line, const std::string& what);

    Options options_;
    engine::Registry registry_;
    engine::MemorySettings settings_;
    engine::ScriptedHttp http_;
    engine::FakeKeyboard keyboard_;
    engine::RecordingAds ads_;
    engine::NullAudio audio_;
    engine::ZlibCompressor compressor_;
    std::unique_ptr<engine::SceneLoader> loader_;
    std::unique_ptr<engine::Engine> engine_;
    std::multimap<long long, ScriptLine> lines_;
    std::vector<nlohmann::json> dumps_;
    std::function<void(const nlohmann::json&)> sink_;
    std::vector<std::string> problems_;
    size_t adsReported_ = 0;
    bool dumpNow_ = false;
    long long dumpEvery_ = 0, dumpEveryFrom_ = 0;
    std::map<std::string, std::string> watched_;  // name -> last dump of it
};

}  // namespace headless
