/*
 * Gets a ticket for a round and seeds the round from it. askRoundTicket posts the request and
 * leaves the pending reply with engine.tickets(); useRoundTicket later takes the text, parses it,
 * reseeds the random numbers and gives the recorder the text as received. The parser checks the
 * ticket's form alone and does not compute the mac.
 */
#include "game/common/round_ticket.h"

#include <charconv>

#include "game/common/ranking_paths.h"
#include "game/score/onlineText.h"

namespace game {
namespace {

bool keyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The next "."-separated part, or nothing when the text ends first.
std::optional<std::string_view> part(std::string_view& rest) {
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string_view p = rest.substr(0, dot);
    rest.remove_prefix(dot + 1);
    return p;
}

}  // namespace

std::optional<RoundTicket> parseRoundTicket(std::string_view text) {
    if (text.size() > engine::kMaxTicketBytes) return std::nullopt;
    std::string_view rest = text;
    // Each call cuts its part and the dot off rest, so the order here is the order in the text.
    // What remains is the mac, where a further dot fails keyChar.
    auto format = part(rest), key = part(rest), seed = part(rest), issued = part(rest);
    if (!format || *format != "1" || !key || key->empty() || key->size() > 16 || !seed || seed->size() != 16 ||
        !issued || issued->empty() || issued->size() > 15 || rest.empty() || rest.size() > 64)
        return std::nullopt;
    RoundTicket t;
    for (char c : *key)
        if (!keyChar(c)) return std::nullopt;
    for (char c : *seed)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    for (char c : *issued)
        if (c < '0' || c > '9') return std::nullopt;
    for (char c : rest)
        if (!keyChar(c)) return std::nullopt;
    // Refusing a leading zero leaves one spelling per number, and refuses "0" itself.
    if ((*issued)[0] == '0') return std::nullopt;
    std::from_chars(seed->data(), seed->data() + seed->size(), t.seed, 16);
    std::from_chars(issued->data(), issued->data() + issued->size(), t.issuedMs);
    t.keyId = std::string(*key);
    t.mac = std::string(rest);
    // Everything before the last dot: with 50 characters and a mac of 10, the first 39.
    t.signedPart = text.substr(0, text.size() - rest.size() - 1);
    return t;
}

void askRoundTicket(engine::Engine& engine) {
    const engine::Services& s = engine.services();
    if (!s.roundTickets || !s.http || !s.settings) return;
    std::vector<std::pair<std::string, std::string>> form{{"dataTicket", "round"}};
    engine.tickets().ask(s.http->postForm(online::serverBase(*s.settings) + ranking::kTicketPath, form));
}

void useRoundTicket(engine::Engine& engine) {
    // With no ticket to take, the random numbers stay as they were seeded.
    std::optional<std::string> text = engine.tickets().take(engine.elapsed());
    if (!text) return;
    std::optional<RoundTicket> ticket = parseRoundTicket(*text);
    if (!ticket) {
        engine.log().info("round ticket not readable: played without one");
        return;
    }
    // Only draws made after this follow the ticket, so it belongs before the round's first random
    // number.
    engine.random().reseed(ticket->seed);
    engine.recorder().ticketTaken(*text);
}

}  // namespace game
