#pragma once
// Deals round tickets and checks the ones recordings bring back. A ticket is a seed drawn from OpenSSL's
// generator and the time it was dealt, signed with HMAC-SHA-256 under the current key; every instance holds
// the same keys (the environment file), so any of them checks what another dealt. Keys named as old are
// still accepted, so a key can be replaced without turning away the rounds in play. Does not remember the
// tickets it dealt: once-only is the store's unique index.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frogrank {

struct TicketKey {
    std::string id;      // letters, digits, "-" and "_"; at most 16
    std::string secret;  // at least 32 bytes
};

struct TicketRules {
    int64_t maxAgeMs = 3'600'000;  // a round and its name entry fit in an hour
    // A real round is played no faster than the clock: what a recording played after taking its ticket must
    // fit in the time since the ticket was dealt, give or take clock differences between instances.
    int64_t slackMs = 2000;
    double clockRate = 0.01;
};

// The keys from "ID:HEX" (the current one, which signs) and "ID:HEX,ID:HEX" (old ones still accepted).
// Nothing and the reason when a key is malformed; an empty list when none is given.
std::optional<std::vector<TicketKey>> parseTicketKeys(std::string_view current, std::string_view old,
                                                      std::string& error);

class TicketDesk {
public:
    // The first key signs; every key is accepted. No keys: tickets are off.
    explicit TicketDesk(std::vector<TicketKey> keys = {}, TicketRules rules = {});
    bool on() const { return !keys_.empty(); }
    const TicketRules& rules() const { return rules_; }

    // A new ticket, dealt at `nowMs` (milliseconds since 1970, UTC); empty when tickets are off or the
    // generator failed.
    std::string deal(int64_t nowMs) const;

    // Empty when the ticket is one this server's keys signed, not older than the rules allow, and the round
    // played `playedSeconds` after taking it in no more time than has passed since; otherwise the reason,
    // one of a few fixed lines.
    std::string check(std::string_view ticket, double playedSeconds, int64_t nowMs) const;

private:
    std::string sign(const TicketKey& key, std::string_view text) const;
    std::vector<TicketKey> keys_;
    TicketRules rules_;
};

}  // namespace frogrank
