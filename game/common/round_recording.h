#pragma once
// The round's recording as the game starts it and as the upload carries it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace game {

// Names of the start values a round recording carries; a replay accepts these and nothing else.
inline constexpr const char* kRecordedFrogColor = "frogColor";
inline constexpr const char* kRecordedScreenState = "startSet.screenState";
inline constexpr const char* kRecordedAdsState = "AdmobManager.createState";

// Records from the build of the next scene (the round) on, with the values it starts from.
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
