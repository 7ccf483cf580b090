#include "tools/headless_runner/runner.h"

#include <algorithm>

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/format/number_format.h"
#include "engine/core/scene/camera_math.h"
#include "game/register.h"
#include "tools/headless_runner/dump.h"

namespace headless {

using nlohmann::json;

Run::Run(Options options) : options_(std::move(options)) {
    game::registerAll(registry_);
    loader_ = std::make_unique<engine::SceneLoader>(options_.contentDir, registry_);
    engine_ = std::make_unique<engine::Engine>(
        registry_, [this](engine::World& w, int index) { return loader_->build(w, index); },
        engine::Services{&settings_, &http_, &keyboard_, &ads_, options_.audio ? options_.audio : &audio_},
        options_.seed);
    engine_->setScreen(options_.screen);
}

Run::~Run() {
    engine_.reset();
    registry_.resetClassValues();
}

std::vector<std::string> Run::addScript(const std::string& text) {
    std::vector<std::string> errors;
    for (const auto& l : parseScript(text, errors)) addLine(l);
    return errors;
}

void Run::addLine(const ScriptLine& line) { lines_.emplace(line.frame, line); }

void Run::boot() {
    applyLinesFor(0);
    engine_->boot(options_.scene);
    takeDumpsAfterStep();
}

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
    std::vector<ScriptLine> now;
    for (auto it = range.first; it != range.second; ++it) now.push_back(it->second);
    lines_.erase(range.first, range.second);
    for (const auto& l : now) apply(l);
}

void Run::problem(const ScriptLine& line, const std::string& what) {
    problems_.push_back("line " + std::to_string(line.lineNumber) + " (@" + std::to_string(line.frame) + " " +
                        line.command + "): " + what);
}

bool Run::pointOn(const std::string& name, engine::Vec2& point) {
    engine::World& w = world();
    engine::SceneObject* target = w.findActive(name);
    if (!target) return false;
    engine::Vec3 centre = target->position();
    if (const auto* c = target->collider())
        centre = target->position() + target->rotation() * engine::scaleEach(target->lossyScale(), c->center);
    std::vector<engine::SceneObject*> cams;
    for (const auto& o : w.objects())
        if (o->camera() && o->camera()->enabled && o->activeInHierarchy()) cams.push_back(o.get());
    std::stable_sort(cams.begin(), cams.end(), [](auto* a, auto* b) { return a->camera()->depth > b->camera()->depth; });
    bool any = false;
    for (auto* cam : cams) {
        if (!((cam->camera()->cullingMask >> (target->layer & 31)) & 1u)) continue;
        engine::Vec3 s = engine::worldToScreen(*cam, centre, engine_->screen());
        engine::Vec2 p{s.x, s.y};
        if (!engine::insideViewport(*cam, p, engine_->screen())) continue;
        if (!any) { point = p; any = true; }
        if (w.pick(p) == target) { point = p; return true; }
    }
    return any;
}

void Run::apply(const ScriptLine& line) {
    const std::string& c = line.command;
    const auto& a = line.args;
    engine::Input& input = engine_->input();
    auto num = [&](size_t i) { return i < a.size() ? engine::parseDecimal(a[i]).value_or(0) : 0.0; };
    auto objectPoint = [&](engine::Vec2& p) {
        if (a.empty() || !pointOn(a[0], p)) {
            problem(line, "no active object \"" + (a.empty() ? std::string() : a[0]) + "\" on screen");
            return false;
        }
        return true;
    };
    engine::Vec2 p;
    if (c == "press" || c == "release" || c == "tap") {
        if (!objectPoint(p)) return;
        if (c == "release") input.pointerUp(p);
        else input.pointerDown(p);
        if (c == "tap") {
            ScriptLine up = line;
            up.frame = line.frame + 1;
            up.command = "up";
            up.args = {engine::formatN2(p.x), engine::formatN2(p.y)};
            for (auto& s : up.args) s.erase(std::remove(s.begin(), s.end(), ','), s.end());
            addLine(up);
        }
    } else if (c == "hover") {
        if (objectPoint(p)) input.pointerMove(p);
    } else if (c == "press-at" || c == "down") {
        input.pointerDown({static_cast<float>(num(0)), static_cast<float>(num(1))});
    } else if (c == "release-at" || c == "up") {
        input.pointerUp({static_cast<float>(num(0)), static_cast<float>(num(1))});
    } else if (c == "move") {
        input.pointerMove({static_cast<float>(num(0)), static_cast<float>(num(1))});
    } else if (c == "tap-at") {
        engine::Vec2 q{static_cast<float>(num(0)), static_cast<float>(num(1))};
        input.pointerDown(q);
        ScriptLine up = line;
        up.frame = line.frame + 1;
        up.command = "up";
        addLine(up);
    } else if (c == "back") {
        input.backReleased();
    } else if (c == "type") {
        keyboard_.type(unescapeText(line.rest));
    } else if (c == "done") {
        keyboard_.done();
    } else if (c == "set" && a.size() >= 2) {
        const std::string& type = a[0];
        const std::string& key = a[1];
        std::string value;
        size_t at = line.rest.find(key);
        if (at != std::string::npos && at + key.size() < line.rest.size()) value = line.rest.substr(at + key.size() + 1);
        if (type == "int") settings_.setInt(key, static_cast<int32_t>(engine::parseInteger(value).value_or(0)));
        else if (type == "float") settings_.setFloat(key, static_cast<float>(engine::parseDecimal(value).value_or(0)));
        else if (type == "string") settings_.setString(key, unescapeText(value));
        else problem(line, "type must be int, float or string");
    } else if (c == "delete" && !a.empty()) {
        settings_.erase(a[0]);
    } else if (c == "reply" && a.size() >= 3) {
        engine::ScriptedReply r;
        r.pathSuffix = a[0];
        r.status = static_cast<int>(num(1));
        r.delayFrames = static_cast<int>(num(2));
        size_t at = 0;
        for (int k = 0; k < 3 && at != std::string::npos; ++k) {
            at = line.rest.find_first_not_of(" \t", at);
            at = line.rest.find_first_of(" \t", at);
        }
        if (at != std::string::npos) r.body = unescapeText(line.rest.substr(at + 1));
        http_.addReply(r);
    } else if (c == "reply-error" && a.size() >= 2) {
        engine::ScriptedReply r;
        r.pathSuffix = a[0];
        r.delayFrames = static_cast<int>(num(1));
        size_t at = line.rest.find(a[1]);
        r.transportError = at != std::string::npos && at + a[1].size() + 1 < line.rest.size()
                               ? line.rest.substr(at + a[1].size() + 1)
                               : "transport error";
        http_.addReply(r);
    } else if (c == "dump") {
        dumpNow_ = true;
    } else if (c == "dump-every" && !a.empty()) {
        dumpEvery_ = static_cast<long long>(num(0));
        dumpEveryFrom_ = line.frame;
    } else if (c == "dump-on-change" && !a.empty()) {
        watched_[a[0]] = "";
    } else if (c == "class-value" && a.size() >= 2) {
        auto& values = registry_.classValues();
        auto it = values.find(a[0]);
        if (it == values.end()) return problem(line, "no class-wide value " + a[0]);
        std::visit(
            [&](auto* ptr) {
                using V = std::remove_pointer_t<decltype(ptr)>;
                if constexpr (std::is_same_v<V, bool>) *ptr = a[1] == "true" || a[1] == "1";
                else *ptr = static_cast<V>(num(1));
            },
            it->second.ptr);
    } else if (c == "text" && !a.empty()) {
        engine::SceneObject* o = world().findAny(a[0]);
        if (!o || !o->label()) return problem(line, "no label \"" + a[0] + "\"");
        size_t at = line.rest.find(a[0]);
        o->label()->text = at + a[0].size() + 1 <= line.rest.size() ? unescapeText(line.rest.substr(at + a[0].size() + 1)) : "";
    } else if (c == "position" && a.size() >= 4) {
        engine::SceneObject* o = world().findAny(a[0]);
        if (!o) return problem(line, "no object \"" + a[0] + "\"");
        o->setPosition({static_cast<float>(num(1)), static_cast<float>(num(2)), static_cast<float>(num(3))});
    } else if (c == "call" && a.size() >= 2) {
        engine::SceneObject* o = world().findAny(a[0]);
        if (!o) return problem(line, "no object \"" + a[0] + "\"");
        std::vector<std::string> args(a.begin() + 2, a.end());
        for (const auto& b : o->behaviours())
            if (b->invoke(a[1], args)) return;
        problem(line, "no operation " + a[1] + " on \"" + a[0] + "\"");
    } else {
        problem(line, "unknown command or missing arguments");
    }
}

void Run::takeDumpsAfterStep() {
    long long f = engine_->frame();
    bool want = dumpNow_;
    dumpNow_ = false;
    if (dumpEvery_ > 0 && f >= dumpEveryFrom_ && (f - dumpEveryFrom_) % dumpEvery_ == 0) want = true;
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
    for (size_t i = adsReported_; i < ads_.calls.size(); ++i) ads.push_back(ads_.calls[i]);
    adsReported_ = ads_.calls.size();
    d["ads"] = ads;
    d["keyboard"] = keyboardJson(keyboard_);
    return d;
}

}  // namespace headless
