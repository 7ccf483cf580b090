#pragma once
// The round's recording as the game starts it and as the upload carries it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/content/scene_loader.h"
#include "engine/core/engine.h"

namespace game {

// Names of the start values the first recordings carry (newer ones carry every class-wide value and the
// settings the round read); a replay of one accepts these and nothing else.
inline constexpr const char* kRecordedFrogColor = "frogColor";
inline constexpr const char* kRecordedScreenState = "startSet.screenState";
inline constexpr const char* kRecordedAdsState = "AdmobManager.createState";

// What the game's code adds to the scene files in naming the content a round is played with: raised
// whenever a change of code plays an old recording differently, so that servers holding only the new
// code store such recordings unverified rather than refuse them.
inline constexpr const char* kRulesVersion = "frog pond rules 1";
// The name recordings give the content they were played with.
std::string roundContent(const engine::SceneLoader& loader);
// Names the loader's content in the recordings the engine makes, and the program in the event log.
void nameRecordings(engine::Engine& engine, const engine::SceneLoader& loader, std::string build);

// Records from the build of the next scene (the round) on.
void armRoundRecording(engine::Engine& engine);

// The recording so far, compressed and in base64url for a form field; empty when there is none.
std::string recordingField(engine::Engine& engine);

// The landings the upload reports: the leaf counter of the last round, or the stored ones when the run
// went straight into the bonus game.
long long landingsOfLastRound(const engine::SettingsStore& settings);

std::string base64url(std::string_view bytes);
// Strict base64url without padding: any other character, or a length no encoder makes, gives nothing.
std::optional<std::string> fromBase64url(std::string_view text);

}  // namespace game
