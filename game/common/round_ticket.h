#pragma once
// Round tickets: the ranking server deals each round a seed it chose, signed, so that a score it stores as
// played was played on a field nobody could pick or see before the round started. The game asks for one at
// the start pad and takes it when the round's play starts ("START"); from there on the field is drawn from
// the ticket's seed, and the recording carries the ticket so the server can play the same field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace game {

// "1.KEY.SEED.ISSUED.MAC": the format's number, the name of the server key that signed it, the seed as 16
// lower-case hex digits, the issue time in milliseconds since 1970 (UTC) in decimal, and the signature of
// everything before its last "." in base64url. The game reads the seed; only the server checks the rest.
struct RoundTicket {
    std::string keyId;
    uint64_t seed = 0;
    int64_t issuedMs = 0;
    std::string mac;
    std::string_view signedPart;  // the text the signature covers, inside the parsed text
};

// Nothing for a text that is not exactly a ticket of this format.
std::optional<RoundTicket> parseRoundTicket(std::string_view text);

// The start pad: asks for the ticket of the round about to start, when the game asks for tickets at all.
void askRoundTicket(engine::Engine& engine);
// At "START": takes the ticket if it has come, reseeds the round's generator from it and puts it in the
// recording. Without one the round goes on as it was.
void useRoundTicket(engine::Engine& engine);

}  // namespace game
