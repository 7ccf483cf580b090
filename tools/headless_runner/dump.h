#pragma once
// What the headless runner writes for a frame: every object and the state around it, as JSON.
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/fakes/fake_keyboard.h"
#include "engine/fakes/memory_settings.h"
#include "engine/fakes/recording_ads.h"
#include "engine/fakes/scripted_http.h"

namespace headless {

nlohmann::json objectJson(const engine::SceneObject& o);
nlohmann::json settingsJson(const engine::SettingsStore& s);
nlohmann::json classValuesJson(const engine::Registry& r);
nlohmann::json requestsJson(const engine::ScriptedHttp& http);
nlohmann::json keyboardJson(const engine::FakeKeyboard& k);

}  // namespace headless
