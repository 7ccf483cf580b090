/*
 * Issues signed round tickets and checks them when a recording comes back. parseTicketKeys() turns
 * the configured key lists into an ordered vector whose first key signs in deal(), while check()
 * accepts a ticket made with any key in it, so old keys keep working after a change. A ticket is
 * text of the form 1.ID.SEED.TIME.MAC, and the desk keeps no record of those it has dealt.
 */
#include "tickets/ticketDesk.h"

#include "game/common/round_recording.h"
#include "game/common/round_ticket.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cinttypes>
#include <cstdio>

namespace frogrank {
namespace {

// 128 of the 256 bits: plenty against forgery, and the ticket stays short in every recording.
constexpr size_t kMacBytes = 16;
// In bytes after decoding, so a secret needs at least 64 hex digits.
constexpr size_t kLeastSecret = 32;

// The allowed characters leave out the colon and comma that split the key lists and the dot that
// separates ticket fields.
bool keyId(std::string_view id) {
    if (id.empty() || id.size() > 16) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

// Two digits make one byte, so 4a gives 4 * 16 + 10 = 74. An odd length or any other character
// rejects the whole string.
std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::optional<TicketKey> parseKey(std::string_view text, std::string& error) {
    size_t colon = text.find(':');
    std::string_view id = text.substr(0, colon);
    auto secret = colon == std::string_view::npos ? std::nullopt : fromHex(text.substr(colon + 1));
    if (!keyId(id)) return error = "a ticket key is ID:HEX, its ID letters, digits, - and _ (at most 16)", std::nullopt;
    if (!secret || secret->size() < kLeastSecret)
        return error = "ticket key " + std::string(id) + ": its secret must be at least 32 bytes in hex", std::nullopt;
    return TicketKey{std::string(id), *secret};
}

}  // namespace

std::optional<std::vector<TicketKey>> parseTicketKeys(std::string_view current, std::string_view old,
                                                      std::string& error) {
    std::vector<TicketKey> keys;
    if (current.empty() && !old.empty()) return error = "old ticket keys need a current one", std::nullopt;
    std::string list(current);
    if (!old.empty()) list += "," + std::string(old);
    // The <= lets a trailing comma produce one last empty item, which parseKey() refuses, so a
    // stray comma is an error and is not skipped. With both lists empty the loop does not run and
    // the result is an empty vector.
    for (size_t start = 0; !list.empty() && start <= list.size();) {
        size_t comma = list.find(',', start);
        std::string_view item = std::string_view(list).substr(start, comma == std::string::npos ? std::string::npos
                                                                                                : comma - start);
        auto key = parseKey(item, error);
        if (!key) return std::nullopt;
        // Old and current keys share one list, so an ID may not repeat across them either; check()
        // finds the key by ID alone.
        for (const auto& k : keys)
            if (k.id == key->id) return error = "ticket key " + k.id + " given twice", std::nullopt;
        keys.push_back(std::move(*key));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return keys;
}

TicketDesk::TicketDesk(std::vector<TicketKey> keys, TicketRules rules) : keys_(std::move(keys)), rules_(rules) {}

std::string TicketDesk::sign(const TicketKey& key, std::string_view text) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.secret.data(), static_cast<int>(key.secret.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &length) ||
        length < kMacBytes)
        return {};
    return game::base64url(std::string_view(reinterpret_cast<const char*>(mac), kMacBytes));
}

// An empty result means no ticket: no keys are configured, or the random generator or the signing
// failed.
std::string TicketDesk::deal(int64_t nowMs) const {
    if (keys_.empty()) return {};
    uint64_t seed = 0;
    // The seed must not be guessable before it is dealt: OpenSSL's generator, not the game's.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) return {};
    // The longest text is 2 + 16 + 1 + 16 + 1 + 20 = 56 characters, given key IDs of at most 16.
    char text[96];
    std::snprintf(text, sizeof text, "1.%s.%016" PRIx64 ".%" PRId64, keys_.front().id.c_str(), seed, nowMs);
    std::string mac = sign(keys_.front(), text);
    return mac.empty() ? std::string() : std::string(text) + "." + mac;
}

// Returns an empty string when the ticket is accepted, otherwise the reason for refusal.
std::string TicketDesk::check(std::string_view text, double playedSeconds, int64_t nowMs) const {
    auto ticket = game::parseRoundTicket(text);
    const TicketKey* key = nullptr;
    for (const auto& k : keys_)
        if (ticket && k.id == ticket->keyId) key = &k;
    if (!key) return "ticket not valid";
    std::string mac = sign(*key, ticket->signedPart);
    // Sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides. Its running time does not depend on where they differ.
    if (mac.size() != ticket->mac.size() || CRYPTO_memcmp(mac.data(), ticket->mac.data(), mac.size()) != 0)
        return "ticket not valid";
    int64_t age = nowMs - ticket->issuedMs;
    // A ticket dated slightly ahead of this clock passes, up to slackMs.
    if (age < -rules_.slackMs) return "ticket not valid";
    if (age > rules_.maxAgeMs) return "ticket expired";
    // Play time may exceed the ticket's age by the clock rate and the slack. With a rate of 0.01
    // and 2000 ms of slack, a ticket 60000 ms old allows 60600 + 2000 = 62600 ms, so 62 seconds
    // pass and 63 do not.
    if (playedSeconds * 1000 > static_cast<double>(age) * (1 + rules_.clockRate) + static_cast<double>(rules_.slackMs))
        return "recording played longer than its ticket is old";
    return {};
}

}  // namespace frogrank
