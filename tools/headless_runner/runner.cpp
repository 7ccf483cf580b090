/*
 * Drives the engine frame by frame from a queue of script lines keyed by frame. For each frame the
 * queued lines are applied first, then the engine steps, then a dump is taken if something asked
 * for one. Handlers act on the engine's input, the world, the registry or the fake services, and
 * report what they cannot do as problems instead of stopping. Dump commands only leave requests in
 * members, which takeDumpsAfterStep reads once the step is over. The caller sets the sink and
 * queues frame 0 lines, calls boot once, then calls stepTo.
 */
#include "tools/headless_runner/runner.h"

#include <algorithm>

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/format/number_format.h"
#include "engine/core/scene/camera_math.h"
#include "game/common/round_recording.h"
#include "game/register.h"
#include "tools/headless_runner/dump.h"

namespace headless {

using nlohmann::json;

// The services hold addresses of members and the scene callback captures this, so a Run must stay
// where it was built. Its unique_ptr members and declared destructor rule out copies and moves.
Run::Run(Options options) : options_(std::move(options)) {
    game::registerAll(registry_);
    loader_ = std::make_unique<engine::SceneLoader>(options_.contentDir, registry_);
    // Filled by position, so the order must match the struct. Without a given audio device the
    // silent member is used, and the compressor is null unless recording.
    engine::Services services{&settings_,
                              &http_,
                              &keyboard_,
                              &ads_,
                              options_.audio ? options_.audio : &audio_,
                              options_.record ? &compressor_ : nullptr};
    services.roundTickets = options_.roundTickets;
    engine_ = std::make_unique<engine::Engine>(
        registry_, [this](engine::World& w, int index) { return loader_->build(w, index); }, services, options_.seed);
    engine_->setScreen(options_.screen);
    game::nameRecordings(*engine_, *loader_, "headless");
    // Each fixed step is one tick of 1/fps seconds; a rate that is not whole cannot be recorded.
    engine_->recorder().setTicksPerSecond(
        options_.fps >= 1 && options_.fps <= 100000 ? static_cast<uint32_t>(options_.fps) : 1);
}

// The engine goes first, while the services and registry it was given still exist. The registry
// only points to the class-wide values, so they are reset explicitly and not just dropped with it.
Run::~Run() {
    engine_.reset();
    registry_.resetClassValues();
}

std::vector<std::string> Run::addScript(const std::string& text) {
    std::vector<std::string> errors;
    for (const auto& l : parseScript(text, errors)) addLine(l);
    return errors;
}

// Lines with the same frame keep the order in which they were added. A line for a frame that has
// already been started stays in the queue and is not applied, since each step looks up its own
// frame number only.
void Run::addLine(const ScriptLine& line) { lines_.emplace(line.frame, line); }

// Frame 0 lines run before the scene is built, so a setting written there is already in the store
// when the scene loads. Recording is armed before boot to cover the start scene's round.
void Run::boot() {
    applyLinesFor(0);
    if (options_.record) game::armRoundRecording(*engine_);
    engine_->boot(options_.scene);
    takeDumpsAfterStep();
}

// The target is a total: from frame 1, stepTo(3) steps twice, applying the lines for 2 and then 3.
// A quit request ends the loop early and leaves later lines queued.
void Run::stepTo(long long frame) {
    double dt = 1.0 / options_.fps;
    while (engine_->frame() < frame && !engine_->quitRequested()) {
        applyLinesFor(engine_->frame() + 1);
        engine_->step(dt);
        takeDumpsAfterStep();
    }
}

void Run::applyLinesFor(long long frame) {
    auto range = lines_.equal_range(frame);
    // The lines are copied out and erased before any runs, because a tap adds its release to the
    // same map. If this frame's lines were the last in the map, the new line would fall before the
    // old end iterator, and so be run a frame early and erased with the rest.
    std::vector<ScriptLine> now;
    for (auto it = range.first; it != range.second; ++it) now.push_back(it->second);
    lines_.erase(range.first, range.second);
    for (const auto& l : now) apply(l);
}

void Run::problem(const ScriptLine& line, const std::string& what) {
    problems_.push_back("line " + std::to_string(line.lineNumber) + " (@" + std::to_string(line.frame) + " " +
                        line.command + "): " + what);
}

// The point is meaningful only when this returns true.
bool Run::pointOn(const std::string& name, engine::Vec2& point) {
    engine::SceneObject* target = world().findActive(name);
    return target && world().tapPoint(*target, point);
}

namespace {

// The index is not checked here; apply has already made sure that the fixed arguments are there.
// Text that is not a number gives 0.
float arg(const ScriptLine& line, size_t i) {
    return static_cast<float>(engine::parseDecimal(line.args[i]).value_or(0));
}
int intArg(const ScriptLine& line, size_t i) {
    return static_cast<int>(engine::parseInteger(line.args[i]).value_or(0));
}
engine::Vec2 pointArg(const ScriptLine& line) { return {arg(line, 0), arg(line, 1)}; }

// The pointer release one frame after a tap, at the same point.
ScriptLine upAfter(const ScriptLine& line, engine::Vec2 p) {
    // Copying the line keeps its line number, so a problem with the release points back to the tap
    // in the script.
    ScriptLine up = line;
    up.frame = line.frame + 1;
    up.command = "up";
    up.args = {engine::formatN2(p.x), engine::formatN2(p.y)};
    // Grouping commas are removed so that the text reads as a plain number again: 1,080.00 becomes
    // 1080.00.
    for (auto& s : up.args) s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    return up;
}

}  // namespace

void Run::apply(const ScriptLine& line) {
    using Handler = void (Run::*)(const ScriptLine&);
    // Arguments were checked against the command table when the line was read.
    static const std::map<std::string, Handler> handlers = {
        {"press", &Run::pressOn},
        {"release", &Run::releaseOn},
        {"tap", &Run::tapOn},
        {"hover", &Run::hoverOn},
        {"press-at", &Run::pointerDown},
        {"down", &Run::pointerDown},
        {"release-at", &Run::pointerUp},
        {"up", &Run::pointerUp},
        {"tap-at", &Run::tapAt},
        {"move", &Run::pointerMove},
        {"back", &Run::back},
        {"type", &Run::type},
        {"done", &Run::done},
        {"set", &Run::set},
        {"delete", &Run::erase},
        {"reply", &Run::reply},
        {"reply-error", &Run::replyError},
        {"dump", &Run::dumpNow},
        {"dump-every", &Run::dumpEvery},
        {"dump-on-change", &Run::dumpOnChange},
        {"class-value", &Run::classValue},
        {"text", &Run::text},
        {"position", &Run::position},
        {"show", &Run::show},
        {"call", &Run::call},
    };
    // A command needs an entry both in the script table and in the map above; with only one it is
    // reported as unknown.
    const CommandSpec* spec = findCommand(line.command);
    auto it = handlers.find(line.command);
    if (!spec || it == handlers.end()) return problem(line, "unknown command");
    // Trailing words are optional and not counted, so "call" needs two arguments and "reply" four.
    // Lines passed straight to addLine skip the parser, so the count is tested here too.
    size_t wanted = 0;
    for (ArgKind k : spec->args)
        if (k != ArgKind::Words) ++wanted;
    if (line.args.size() < wanted) return problem(line, "missing arguments");
    (this->*(it->second))(line);
}

bool Run::objectPoint(const ScriptLine& line, engine::Vec2& p) {
    if (pointOn(line.args[0], p)) return true;
    problem(line, "no active object \"" + line.args[0] + "\" on screen");
    return false;
}

void Run::pressOn(const ScriptLine& line) {
    engine::Vec2 p;
    if (objectPoint(line, p)) engine_->input().pointerDown(p);
}

// The point is looked up again now, so a release follows an object that has moved since the press.
void Run::releaseOn(const ScriptLine& line) {
    engine::Vec2 p;
    if (objectPoint(line, p)) engine_->input().pointerUp(p);
}

void Run::tapOn(const ScriptLine& line) {
    engine::Vec2 p;
    if (!objectPoint(line, p)) return;
    engine_->input().pointerDown(p);
    // The release reuses the point of the press, so it comes even if the object moves or goes
    // inactive in between.
    addLine(upAfter(line, p));
}

void Run::hoverOn(const ScriptLine& line) {
    engine::Vec2 p;
    if (objectPoint(line, p)) engine_->input().pointerMove(p);
}

void Run::pointerDown(const ScriptLine& line) { engine_->input().pointerDown(pointArg(line)); }
void Run::pointerUp(const ScriptLine& line) { engine_->input().pointerUp(pointArg(line)); }
void Run::pointerMove(const ScriptLine& line) { engine_->input().pointerMove(pointArg(line)); }

void Run::tapAt(const ScriptLine& line) {
    engine_->input().pointerDown(pointArg(line));
    // "tap-at" and "up" take the same two numbers, so the arguments are carried over as written.
    ScriptLine up = line;
    up.frame = line.frame + 1;
    up.command = "up";
    addLine(up);
}

void Run::back(const ScriptLine&) { engine_->input().backReleased(); }
void Run::type(const ScriptLine& line) { keyboard_.type(unescapeText(line.args[0])); }
void Run::done(const ScriptLine&) { keyboard_.done(); }

void Run::set(const ScriptLine& line) {
    const std::string& type = line.args[0];
    const std::string& key = line.args[1];
    const std::string& value = line.args[2];
    // The parser has already checked the value against its type; the fallback to 0 matters only
    // for lines added directly.
    if (type == "int") settings_.setInt(key, static_cast<int32_t>(engine::parseInteger(value).value_or(0)));
    else if (type == "float") settings_.setFloat(key, static_cast<float>(engine::parseDecimal(value).value_or(0)));
    else if (type == "string") settings_.setString(key, unescapeText(value));
    else problem(line, "type must be int, float or string");
}

void Run::erase(const ScriptLine& line) { settings_.erase(line.args[0]); }

// For example, "reply /scores 200 3 ok" queues status 200 and body "ok" with a delay of 3 frames
// for the suffix /scores.
void Run::reply(const ScriptLine& line) {
    engine::ScriptedReply r;
    r.pathSuffix = line.args[0];
    r.status = intArg(line, 1);
    r.delayFrames = intArg(line, 2);
    r.body = unescapeText(line.args[3]);
    http_.addReply(r);
}

void Run::replyError(const ScriptLine& line) {
    engine::ScriptedReply r;
    r.pathSuffix = line.args[0];
    r.delayFrames = intArg(line, 1);
    // An empty message is replaced so that the reply always carries an error text.
    r.transportError = line.args[2].empty() ? "transport error" : line.args[2];
    http_.addReply(r);
}

// Only sets a flag, so several dump lines in one frame give a single dump, taken after the step.
void Run::dumpNow(const ScriptLine&) { dumpNow_ = true; }

// Counting starts at the line's own frame: "@10 dump-every 5" dumps at 10, 15, 20 and so on. An
// interval of 0 turns it off.
void Run::dumpEvery(const ScriptLine& line) {
    dumpEvery_ = intArg(line, 0);
    dumpEveryFrom_ = line.frame;
}

// The empty text matches neither an object's JSON nor "gone", so the first check after this line
// always gives a dump.
void Run::dumpOnChange(const ScriptLine& line) { watched_[line.args[0]] = ""; }

void Run::classValue(const ScriptLine& line) {
    const std::string& name = line.args[0];
    const std::string& value = line.args[1];
    auto& values = registry_.classValues();
    auto it = values.find(name);
    if (it == values.end()) return problem(line, "no class-wide value " + name);
    std::visit(
        [&](auto* ptr) {
            using V = std::remove_pointer_t<decltype(ptr)>;
            // A bool accepts only the four words below; other types are cast from a decimal, so an
            // integer type would turn 2.7 into 2.
            if constexpr (std::is_same_v<V, bool>) {
                if (value == "true" || value == "1") *ptr = true;
                else if (value == "false" || value == "0") *ptr = false;
                else problem(line, "\"" + value + "\" is not true or false");
            } else if (auto n = engine::parseDecimal(value)) {
                *ptr = static_cast<V>(*n);
            } else {
                problem(line, "\"" + value + "\" is not a number");
            }
        },
        it->second.ptr);
}

void Run::text(const ScriptLine& line) {
    engine::SceneObject* o = world().findAny(line.args[0]);
    if (!o || !o->label()) return problem(line, "no label \"" + line.args[0] + "\"");
    o->label()->text = unescapeText(line.args[1]);
}

void Run::position(const ScriptLine& line) {
    engine::SceneObject* o = world().findAny(line.args[0]);
    if (!o) return problem(line, "no object \"" + line.args[0] + "\"");
    o->setPosition({arg(line, 1), arg(line, 2), arg(line, 3)});
}

void Run::show(const ScriptLine& line) {
    engine::SceneObject* o = world().findAny(line.args[0]);
    if (!o) return problem(line, "no object \"" + line.args[0] + "\"");
    o->setActive(true);
}

// The behaviours are asked in order and the first whose invoke returns true ends the search; the
// rest are not called.
void Run::call(const ScriptLine& line) {
    const std::string& name = line.args[0];
    const std::string& operation = line.args[1];
    engine::SceneObject* o = world().findAny(name);
    if (!o) return problem(line, "no object \"" + name + "\"");
    std::vector<std::string> args(line.args.begin() + 2, line.args.end());
    for (const auto& b : o->behaviours())
        if (b->invoke(operation, args)) return;
    problem(line, "no operation " + operation + " on \"" + name + "\"");
}

void Run::takeDumpsAfterStep() {
    long long f = engine_->frame();
    bool want = dumpNow_;
    dumpNow_ = false;
    if (dumpEvery_ > 0 && f >= dumpEveryFrom_ && (f - dumpEveryFrom_) % dumpEvery_ == 0) want = true;
    // All watched objects are compared even when a dump is already wanted. Stopping early would
    // leave old texts behind and report the same change again on a later frame.
    for (auto& [name, last] : watched_) {
        engine::SceneObject* o = world().findAny(name);
        std::string now = o ? objectJson(*o).dump() : "gone";
        if (now != last) {
            last = now;
            want = true;
        }
    }
    if (!want) return;
    json d = dump();
    dumps_.push_back(d);
    if (sink_) sink_(d);
}

// Taking a dump changes state: log lines and ad calls are reported once, so an extra call here
// removes them from the next dump. Settings and requests are listed in full every time.
json Run::dump() {
    json d;
    d["frame"] = engine_->frame();
    d["sceneFrame"] = engine_->sceneFrame();
    d["elapsed"] = engine_->elapsed();
    d["scene"] = engine_->sceneIndex();
    d["quit"] = engine_->quitRequested();
    json objects = json::array();
    for (const auto& o : world().objects()) objects.push_back(objectJson(*o));
    d["objects"] = objects;
    json sounds = json::array();
    for (const auto& s : engine_->soundsThisFrame()) sounds.push_back({{"object", s.object}, {"clip", s.clip}});
    d["sounds"] = sounds;
    d["classValues"] = classValuesJson(registry_);
    d["masterVolume"] = engine_->masterVolume();
    d["settings"] = settingsJson(settings_);
    d["log"] = engine_->log().takeNew();
    d["requests"] = requestsJson(http_);
    json ads = json::array();
    // Starts after the calls already reported: with 2 reported and 5 recorded, this dump gets the
    // last 3.
    for (size_t i = adsReported_; i < ads_.calls.size(); ++i) ads.push_back(ads_.calls[i]);
    adsReported_ = ads_.calls.size();
    d["ads"] = ads;
    d["keyboard"] = keyboardJson(keyboard_);
    return d;
}

}  // namespace headless
